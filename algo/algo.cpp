// Action driver. Until the actions land it checks the method name only.
#include "algo/algo.h"

#include "app/app.h"
#include "app/log.h"
#include "core/strutil.h"

namespace {

const char kMethodNames[] = "ams|ams1|sma|sma1|shams|shams1|smash|smash1|ams4|sma4|shams4|smash4";

}  // namespace

bool algoApp() {
  const Conf* conf = Vars::_pConf;
  if (conf == nullptr) return false;
  if (!strIsEqAlt(conf->method, kMethodNames)) {
    logPrint(2, "unknown method '%s'", conf->method.cstr());
    return false;
  }
  return true;
}
