#include "app/args.h"

#include <cstring>

#include "core/fileio.h"
#include "core/strutil.h"

namespace {

const char kArgDelims[] = " \t\r\n";

bool hasFlag(const char* flags, char c) { return flags != nullptr && std::strchr(flags, c) != nullptr; }

bool addLine(CxStr1p& text, const CxStr1p& line) { return text.addObj(line) && text.addVal('\n'); }

bool hasLineEnd(const char* p, long long n) {
  return n > 0 && (std::memchr(p, '\n', static_cast<size_t>(n)) != nullptr ||
                   std::memchr(p, '\r', static_cast<size_t>(n)) != nullptr);
}

Vect1p_Vobj<CxStr1p> gFilesRead;
long long gBytesRead = 0;  // from the argument files of gFilesRead
CxStr1p gBoundHit;

static_assert(kArgsFilesMax == 4096 && kArgsBytesMax == 64LL << 20, "the messages name the bounds");

// Notes which bound failed the build; the first one stays.
bool boundHit(const char* what, const CxStr1p& path) {
  if (gBoundHit.isEmpty()) {
    gBoundHit.setCstr("Argument file '");
    gBoundHit.addObj(path);
    gBoundHit.addCstr(what);
  }
  return false;
}

// Splits a command-line-like text into an argument text. An unclosed quote
// fails: silently dropping it and every argument behind it would run with
// options the user did not see vanish.
bool argTextFromList(CxStr1p& out, const CxStr1p& source) {
  const CxStr1p delims(kArgDelims);
  CxStr1p tok;
  long long pos = 0;
  while (strTokenArg(tok, pos, source, delims, nullptr)) {
    // A quoted or escaped line end would split the token into two arguments.
    if (hasLineEnd(tok.data, tok.length) || !addLine(out, tok)) return false;
  }
  return tok.isEmpty();
}

bool expandAt(CxStr1p& text, bool& nonOption, const CxStr1p& args, bool cmdStart, int depth);

// Reads an argument file and expands its arguments one level deeper.
bool expandFile(CxStr1p& text, bool& nonOption, const CxStr1p& path, bool cmdStart, int depth) {
  if (depth >= kArgsFileDepthMax) return false;
  if (gFilesRead.count() >= kArgsFilesMax)
    return boundHit("': more than 4096 argument files to read", path);
  CxStr1p content;
  // One byte more than the budget left tells a file that passes it.
  const long long room = kArgsBytesMax - gBytesRead;
  if (!gFilesRead.addObj(path) || !strFileLoadFd(path, content, nullptr, room + 1)) return false;
  gBytesRead += content.length;
  if (content.length > room) return boundHit("': more than 64 MiB of argument files to read", path);
  // A zero byte would silently cut the argument holding it short.
  if (content.length > 0 && std::memchr(content.data, 0, static_cast<size_t>(content.length)))
    return false;
  strDelStartBom(content);
  // The arguments before a bad token still go in, like those before any other
  // failure; the build fails all the same.
  CxStr1p list;
  const bool listed = argTextFromList(list, content);
  if (!expandAt(text, nonOption, list, cmdStart, depth + 1)) return false;
  // One-dash groups make the text longer than the files that hold them.
  if (text.length > kArgsBytesMax) return boundHit("': argument text longer than 64 MiB", path);
  return listed;
}

// A one-dash group such as -ab, -r5 or -v@ (the line has at least 2 bytes,
// starts with '-', second byte not '-').
bool expandGroup(CxStr1p& text, const CxStr1p& line, bool& wantFile) {
  const long long n = line.length;
  if (chIsDigit(line.data[1])) {
    // A negative number stays whole; digits mixed with letters are an error.
    for (long long i = 2; i < n; ++i)
      if (!chIsDigit(line.data[i])) return false;
    return addLine(text, line);
  }
  for (long long i = 1; i < n; ++i) {
    const char c = line.data[i];
    if (c == '@') {
      if (i != n - 1) return false;
      wantFile = true;
    } else if (chIsDigit(c)) {
      if (!addLine(text, CxStr1p(c))) return false;
    } else {
      CxStr1p opt("-");
      if (!opt.addVal(c) || !addLine(text, opt)) return false;
    }
  }
  return true;
}

bool expandAt(CxStr1p& text, bool& nonOption, const CxStr1p& args, bool cmdStart, int depth) {
  bool wantFile = false;
  CxStr1p line;
  long long pos = 0;
  while (strTokenOneNL(line, pos, args)) {
    if (line == "--") {
      nonOption = true;
      if (!addLine(text, line)) return false;
    } else if (nonOption) {
      if (!addLine(text, line)) return false;
    } else if (wantFile) {
      wantFile = false;
      if (!expandFile(text, nonOption, line, cmdStart, depth)) return false;
    } else if (line == "-@") {
      wantFile = true;
    } else if (line.length >= 2 && line.data[0] == '-' && line.data[1] != '-') {
      if (!expandGroup(text, line, wantFile)) return false;
    } else if (line.length >= 1 && chIsQuote(line.data[0]) &&
               line.data[line.length - 1] != line.data[0]) {
      return false;
    } else {
      if (cmdStart && line.length >= 1 && chInCmdStart(line.data[0])) nonOption = true;
      if (!addLine(text, line)) return false;
    }
  }
  return !wantFile;
}

bool buildFromArgText(CxStr1p& text, const CxStr1p& argText, const char* flags) {
  if (!hasFlag(flags, 'A')) {
    text.setCstr("");
    gFilesRead.clear();
    gBytesRead = 0;
    gBoundHit.setCstr("");
  }
  bool nonOption = false;
  return argsExpand(text, nonOption, argText, hasFlag(flags, 'C'));
}

// Default display character sets; the reduced one leaves out the whitespace.
const char kQuoteSetFull[] = " \t\n\r'\"|<>;!&`()[]{}~";
const char kQuoteSetReduced[] = "'\"|<>;!&`()[]{}~";

bool anyByteIn(const CxStr1p& s, const char* set, long long setLen) {
  for (long long i = 0; i < s.length; ++i)
    if (std::memchr(set, s.data[i], static_cast<size_t>(setLen)) != nullptr) return true;
  return false;
}

}  // namespace

const Vect1p_Vobj<CxStr1p>& argsFilesRead() { return gFilesRead; }

const CxStr1p& argsBoundHit() { return gBoundHit; }

bool argsExpand(CxStr1p& text, bool& nonOption, const CxStr1p& args, bool cmdStart) {
  return expandAt(text, nonOption, args, cmdStart, 0);
}

bool initArgsTextFromMain(CxStr1p& text, int skip, int count, const char* const* vector,
                          const char* flags) {
  CxStr1p argText;
  if (skip < 0) skip = 0;
  bool ok = true;
  for (int i = skip; i < count && vector != nullptr; ++i) {
    const char* arg = vector[i] != nullptr ? vector[i] : "";
    if (hasLineEnd(arg, static_cast<long long>(std::strlen(arg)))) {
      ok = false;  // the arguments before it still go in, the build fails
      break;
    }
    if (!argText.addCstr(arg) || !argText.addVal('\n')) return false;
  }
  return buildFromArgText(text, argText, flags) && ok;
}

bool initArgsTextFromList(CxStr1p& text, const CxStr1p& source, const char* flags) {
  CxStr1p argText;
  const bool listed = argTextFromList(argText, source);
  return buildFromArgText(text, argText, flags) && listed;
}

bool initArgsTextFromText(CxStr1p& text, const CxStr1p& source, const char* flags) {
  if (&text == &source) {
    const CxStr1p copy(source);
    return buildFromArgText(text, copy, flags);
  }
  return buildFromArgText(text, source, flags);
}

bool strTokenArg(CxStr1p& tok, long long& pos, const CxStr1p& text, const CxStr1p& delims,
                 const char* /*flags*/) {
  tok.setCstr("");
  const long long n = text.length;
  if (pos < 0 || pos >= n || text.isEmpty()) return false;
  const char* dset = delims.isEmpty() ? kArgDelims : delims.cstr();
  const size_t dlen = delims.isEmpty() ? sizeof(kArgDelims) - 1 : static_cast<size_t>(delims.length);
  auto isDelim = [&](char c) { return std::memchr(dset, c, dlen) != nullptr; };

  long long i = pos;
  while (i < n && isDelim(text.data[i])) ++i;
  const long long start = i;
  char open = 0;  // the quote of the section being scanned, 0 outside one
  while (i < n) {
    const char c = text.data[i];
    if (c == '\\') {
      i += (i + 1 < n) ? 2 : 1;
      continue;
    }
    if (open != 0) {
      if (c == open) open = 0;
    } else if (c == '"' || c == '\'') {
      open = c;
    } else if (isDelim(c)) {
      break;
    }
    ++i;
  }
  pos = i;
  if (i > start && !tok.setCstr(text.data + start, i - start)) return false;
  return !tok.isEmpty() && open == 0;
}

long long countArgsText(const CxStr1p& text) {
  long long count = 0;
  for (long long i = 0; i < text.length; ++i)
    if (text.data[i] == '\n') ++count;
  return count;
}

char strArgWantQuote(const CxStr1p& arg, const char* mode, char quote, const CxStr1p& charset) {
  const bool modeEmpty = mode == nullptr || mode[0] == 0;
  const bool quoteEmpty =
      (modeEmpty || hasFlag(mode, 'a') || hasFlag(mode, 'e')) && !hasFlag(mode, 'E');
  const char q = quote != 0 ? quote : '"';
  const char* set = kQuoteSetFull;
  long long setLen = sizeof(kQuoteSetFull) - 1;
  if (!charset.isEmpty()) {
    set = charset.data;
    setLen = charset.length;
  } else if (hasFlag(mode, 'c')) {
    set = kQuoteSetReduced;
    setLen = sizeof(kQuoteSetReduced) - 1;
  }

  const long long n = arg.length;
  if (arg.isEmpty()) return quoteEmpty ? q : 0;
  const char first = arg.data[0];
  const char last = arg.data[n - 1];
  if (n == 1) {
    if (first == '"') return '\'';
    if (first == '\'') return '"';
    return anyByteIn(arg, set, setLen) ? q : 0;
  }
  if (chIsQuote(first) && first == last) return 0;
  if ((last == '\'' && strHas(arg, CxStr1p("='"))) || (last == '"' && strHas(arg, CxStr1p("=\""))))
    return 0;
  const bool hasSingle = strHas(arg, '\'');
  const bool hasDouble = strHas(arg, '"');
  if (hasSingle && hasDouble) return '?';
  if (hasSingle) return '"';
  if (hasDouble) return '\'';
  return anyByteIn(arg, set, setLen) ? q : 0;
}

bool strArgQuoteByCtxSet(CxStr1p& arg, const char* mode, char quote, const CxStr1p& charset) {
  const char want = strArgWantQuote(arg, mode, quote, charset);
  if (want == 0) return true;
  if (want == '?') {
    return strReplaceAll(arg, CxStr1p("'"), CxStr1p("\\'")) &&
           strReplaceAll(arg, CxStr1p("\""), CxStr1p("\\\"")) && strAddQuoteSet(arg, '"');
  }
  return strAddQuoteSet(arg, want);
}

CxStr1p strArgQuoteByCtx(const CxStr1p& arg, const char* mode, char quote, const CxStr1p& charset) {
  CxStr1p out(arg);
  strArgQuoteByCtxSet(out, mode, quote, charset);
  return out;
}

bool argListAdd(CxStr1p& list, const CxStr1p& arg, char quote) {
  if (list.isEmpty() && !list.addVal(' ')) return false;
  const CxStr1p shown = strArgQuoteByCtx(arg, "a", quote, CxStr1p());
  return list.addObj(shown) && list.addVal(' ');
}
