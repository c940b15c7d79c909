// Argument text from one command-line-like text: the tokenizer follows its
// rules token by token, the build equals the model expansion of the tokens,
// a token holding a line end is refused, and the result parses.
#include <string>
#include <vector>

#include "app/app.h"
#include "app/args.h"
#include "fuzz/args_model.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return std::freopen("/dev/null", "w", stdout) == nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return -1;
  fuzz::Input in(data, size);
  const std::string source = in.rest();
  const CxStr1p src = fuzz::toCx(source);
  fuzz::logQuietReset();
  fuzz::FileContents files({});

  // The tokenizer against its model; the model works on the bytes before a
  // zero byte, as the tokenizer sees a zero-terminated text.
  const std::string visible = source.substr(0, source.find('\0'));
  std::vector<std::string> tokens;
  bool listed = true;
  {
    CxStr1p tok;
    std::string mtok;
    long long pos = 0;
    size_t mpos = 0;
    const CxStr1p delims(" \t\r\n");
    for (;;) {
      const bool got = strTokenArg(tok, pos, fuzz::toCx(visible), delims, nullptr);
      const bool mgot = fuzz::tokenModel(visible, mpos, mtok);
      FUZZ_CHECK(got == mgot);
      FUZZ_CHECK(static_cast<size_t>(pos) == mpos);
      if (!got) {
        listed = mtok.empty();
        break;
      }
      FUZZ_CHECK(fuzz::toStd(tok) == mtok);
      tokens.push_back(mtok);
    }
  }

  CxStr1p text;
  const bool ok = initArgsTextFromList(text, src, nullptr);
  bool lineEnd = false;
  const std::vector<std::string> kept = fuzz::keptBeforeLineEnd(tokens, lineEnd);
  std::string expected;
  const fuzz::ModelResult model = fuzz::expandModel(kept, expected);
  if (lineEnd) FUZZ_CHECK(!ok);
  if (model != fuzz::ModelResult::readsFile && source.find('\0') == std::string::npos) {
    FUZZ_CHECK(ok == (model == fuzz::ModelResult::ok && !lineEnd && listed));
    FUZZ_CHECK(fuzz::toStd(text) == expected);
  }

  Vars vars;
  args2Conf(text);
  return 0;
}
