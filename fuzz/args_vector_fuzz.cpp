// Argument text from an argument vector (the command line): the expansion
// equals the model of the rules, an argument holding a line end is refused
// and never split, and the result parses into the configuration.
#include <string>
#include <vector>

#include "app/app.h"
#include "app/args.h"
#include "fuzz/args_model.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // -h and -V print their text at once; keep the fuzzer's output readable.
  return std::freopen("/dev/null", "w", stdout) == nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return -1;
  fuzz::Input in(data, size);
  std::vector<std::string> args = fuzz::split(in.rest(), '\0');
  if (args.size() > 64) return -1;
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());

  fuzz::logQuietReset();
  fuzz::FileContents files({});  // any argument file reads as empty
  CxStr1p text;
  const bool ok = initArgsTextFromMain(text, 0, static_cast<int>(argv.size()), argv.data(), nullptr);

  bool lineEnd = false;
  const std::vector<std::string> kept = fuzz::keptBeforeLineEnd(args, lineEnd);
  std::string expected;
  const fuzz::ModelResult model = fuzz::expandModel(kept, expected);
  if (lineEnd) FUZZ_CHECK(!ok);
  if (model != fuzz::ModelResult::readsFile) {
    FUZZ_CHECK(ok == (model == fuzz::ModelResult::ok && !lineEnd));
    FUZZ_CHECK(fuzz::toStd(text) == expected);
  }
  if (ok) FUZZ_CHECK(fuzz::toStd(text).find('\r') == std::string::npos);

  Vars vars;
  args2Conf(text);
  return 0;
}
