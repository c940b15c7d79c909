// Seed and chaos file content, loaded through the file-read seam the way a
// run loads them: every token lands in the list as written, the value is the
// last token that converts, a token that does not convert or a zero byte
// fails the load, a UTF-8 byte-order mark at the start is skipped.
#include <string>
#include <vector>

#include "app/app.h"
#include "app/conf.h"
#include "core/conv.h"
#include "core/strutil.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return -1;
  fuzz::Input in(data, size);
  const std::string content = in.rest();
  fuzz::logQuietReset();
  fuzz::FileContents files({content, content});

  Vars vars;
  Conf& conf = vars.conf;
  conf.seedFile = "/dev/null";
  conf.chaosFile = "/dev/null";
  conf.hexKey = true;
  const bool ok = appInitEnv();

  if (content.find('\0') != std::string::npos) {
    FUZZ_CHECK(!ok);
    FUZZ_CHECK(conf.seeds.count() == 0 && conf.chaosList.count() == 0);
    return 0;
  }
  // Tokens: runs of bytes other than bar, blank, tab and line ends.
  const std::string bom = "\xEF\xBB\xBF";
  const std::string text = content.compare(0, 3, bom) == 0 ? content.substr(3) : content;
  std::vector<std::string> tokens;
  std::string cur;
  for (char c : text + " ") {
    if (c == '|' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!cur.empty()) tokens.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  bool allConvert = true;
  unsigned last = 0;
  for (const std::string& t : tokens) {
    unsigned v = 0;
    if (toU32(v, fuzz::toCx(t)))
      last = v;
    else
      allConvert = false;
  }
  FUZZ_CHECK(ok == allConvert);
  FUZZ_CHECK(static_cast<size_t>(conf.seeds.count()) == tokens.size());
  FUZZ_CHECK(static_cast<size_t>(conf.chaosList.count()) == tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    FUZZ_CHECK(fuzz::toStd(conf.seeds[static_cast<long long>(i)]) == tokens[i]);
    FUZZ_CHECK(fuzz::toStd(conf.chaosList[static_cast<long long>(i)]) == tokens[i]);
  }
  FUZZ_CHECK(conf.seed == last && conf.chaos == last);
  return 0;
}
