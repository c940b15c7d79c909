// Argument files through the file-read seam: "-@ file" gives what the same
// content gives as one text (nested -@ files included, served from the next
// pieces of the input), a token holding a line end or a zero byte in a file
// fails the build, and the result parses into the configuration. A UTF-8
// byte-order mark at the start of a file is no part of its text. (The bound
// on nesting is tested with the argument tests: files named side by side are
// all read, an empty one each once the pieces run out, so the count of files
// read here follows the "-@" tokens, not the depth. The bounds on the files
// and bytes of one build lie far above what an input of 8192 bytes can name,
// so they never cut a build here.)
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
  if (size > 8192) return -1;
  fuzz::Input in(data, size);
  // Pieces separated by 0xFF: the first file, then the files it names, in the
  // order they are read.
  const std::vector<std::string> pieces = fuzz::split(in.rest(), '\xff');
  fuzz::logQuietReset();
  fuzz::FileContents files(pieces);

  const char* const argv[] = {"-@", "/dev/null"};
  CxStr1p viaFile;
  const bool okFile = initArgsTextFromMain(viaFile, 0, 2, argv, nullptr);
  const size_t filesRead = files.filesEnded();
  FUZZ_CHECK(argsFilesRead().count() >= 1);
  FUZZ_CHECK(argsFilesRead().count() <= kArgsFilesMax);
  FUZZ_CHECK(argsFilesRead()[0] == "/dev/null");
  FUZZ_CHECK(argsBoundHit().isEmpty());
  const std::string bom = "\xEF\xBB\xBF";
  const std::string text = pieces[0].compare(0, 3, bom) == 0 ? pieces[0].substr(3) : pieces[0];

  // A token of the file holding a line end fails the build, never splits.
  std::vector<std::string> tokens;
  std::string tok;
  size_t pos = 0;
  while (fuzz::tokenModel(text, pos, tok)) tokens.push_back(tok);
  bool lineEnd = false;
  fuzz::keptBeforeLineEnd(tokens, lineEnd);
  if (lineEnd) FUZZ_CHECK(!okFile);

  if (pieces[0].find('\0') != std::string::npos) {
    FUZZ_CHECK(!okFile);
  } else if (filesRead + 1 < static_cast<size_t>(kArgsFileDepthMax)) {
    // One level less deep, the nested files served from the same pieces.
    files.restartAt(1);
    CxStr1p viaText;
    const bool okText = initArgsTextFromList(viaText, fuzz::toCx(text), nullptr);
    FUZZ_CHECK(okFile == okText);
    FUZZ_CHECK(fuzz::toStd(viaFile) == fuzz::toStd(viaText));
  }
  if (okFile) FUZZ_CHECK(fuzz::toStd(viaFile).find('\r') == std::string::npos);

  Vars vars;
  args2Conf(viaFile);
  return 0;
}
