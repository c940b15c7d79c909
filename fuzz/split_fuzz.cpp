// Line and token splitters: the lines with their line ends rebuild the text
// byte for byte, the list form gives the same lines, and tokens are the
// delimiter-free runs of the text in order.
#include <string>
#include <vector>

#include "core/containers.h"
#include "core/strutil.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return -1;
  fuzz::Input in(data, size);
  const std::string text = in.rest();
  const CxStr1p t = fuzz::toCx(text);

  // Lines: each starts where the previous line end stopped; between two lines
  // is exactly one line end (CR LF, LF, CR or a zero byte).
  std::vector<std::string> lines;
  {
    CxStr1p line;
    long long pos = 0;
    std::string rebuilt;
    while (strTokenOneNL(line, pos, t)) {
      const std::string l = fuzz::toStd(line);
      FUZZ_CHECK(l.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
      FUZZ_CHECK(text.compare(rebuilt.size(), l.size(), l) == 0);
      rebuilt += l;
      const std::string end = text.substr(rebuilt.size(), static_cast<size_t>(pos) - rebuilt.size());
      FUZZ_CHECK(end.empty() || end == "\r\n" || end == "\n" || end == "\r" || end == std::string(1, '\0'));
      FUZZ_CHECK(!end.empty() || static_cast<size_t>(pos) == text.size());
      rebuilt += end;
      lines.push_back(l);
    }
    FUZZ_CHECK(rebuilt == text);
  }
  Vect1p_Vobj<CxStr1p> list;
  if (convFromTextOneNL(list, t)) {
    FUZZ_CHECK(static_cast<size_t>(list.count()) == lines.size());
    for (long long i = 0; i < list.count(); ++i) FUZZ_CHECK(fuzz::toStd(list[i]) == lines[static_cast<size_t>(i)]);
  }

  // Tokens with the default delimiters: non-empty, free of delimiters, and
  // found in the text in order with only delimiters between them.
  const std::string delims("|\r\n \t");
  const std::string visible = text.substr(0, text.find('\0'));
  CxStr1p tok;
  long long pos = 0;
  size_t at = 0;
  while (strToken(tok, pos, t, CxStr1p(), nullptr)) {
    const std::string k = fuzz::toStd(tok);
    FUZZ_CHECK(!k.empty() && k.find_first_of(delims) == std::string::npos);
    const size_t found = visible.find(k, at);
    FUZZ_CHECK(found != std::string::npos);
    for (size_t i = at; i < found; ++i) FUZZ_CHECK(delims.find(visible[i]) != std::string::npos);
    at = found + k.size();
  }
  return 0;
}
