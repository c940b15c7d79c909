// Process entry. appMain lives here rather than in the app library because it
// calls the action driver, which sits above the frame; the libraries then only
// depend downwards.
#include "algo/algo.h"
#include "app/app.h"
#include "app/log.h"
#include "platform/startup.h"

bool appMain(int argc, const char* const* argv) {
  const bool initOk = initAppUsual();
  bool ok = false;
  {
    Vars vars;
    const bool logOk = logInitTimeNone(fsExeName().cstr());
    const bool argsOk = appInitArgsFromMain(argc, argv, nullptr);
    if (!initOk) {
      // Reported only now: the log did not exist while the steps ran.
      const char* const* labels = initAppErrVector();
      for (int i = 0; i < initAppErrCount(); ++i) logPrint(2, "Start-up step failed: %s", labels[i]);
    }
    if (!initOk || !logOk || !argsOk) return false;

    if (vars.conf.infoShown) {
      ok = true;
      if (vars.conf.infoWriteFailed) {
        logPrint(2, "Cannot write to standard output");
        ok = false;
      }
    } else {
      ok = appInitEnv() && algoApp();
    }
    ok = appDoneAdaptReturn(ok);
    appDoneLogSummary(ok, 0, 2, CxStr1p(), CxStr1p());
  }
  return ok;
}

#ifdef _WIN32
// Started with the wide arguments (linked with -municode), so that every
// name reaches the file system as it was typed.
int wmain(int argc, wchar_t** wargv) {
  const char* const* argv = nullptr;
  if (!fsMainArgsFromWide(argc, wargv, argv)) return 2;
  return appMain(argc, argv) ? 0 : 2;
}
#else
int main(int argc, char** argv) { return appMain(argc, argv) ? 0 : 2; }
#endif
