// Argument text: the command line as one CxStr1p with one argument per line
// ("\n" after each), argument files ("-@ file") inserted, one-dash groups split
// ("-ab" -> "-a" "-b") and "--" honoured. Also the display quoting of arguments.
#pragma once

#include "core/containers.h"
#include "core/cxstr.h"

// Argument files may name further files down to this depth; deeper nesting (a
// file that names itself, for one) fails the build instead of recursing.
inline constexpr int kArgsFileDepthMax = 16;
// One build reads at most this many argument files and this many bytes from
// them in all: files that name the next level several times would otherwise
// grow exponentially within the depth bound. The argument text built is held
// to the same byte bound.
inline constexpr long long kArgsFilesMax = 4096;
inline constexpr long long kArgsBytesMax = 64LL << 20;

// Flags (may be null): 'A' appends to `text` instead of emptying it first;
// 'C' command-start mode: the first argument that starts like a command word
// (chInCmdStart) and everything after it are copied unchanged.
// A UTF-8 byte-order mark at the start of an argument file is skipped.
// Every builder returns false on an unreadable argument file, a bad one-dash
// group, an unbalanced leading quote, a "-@" without file, too deep nesting,
// more files or bytes than the bounds above,
// an argument holding a line feed or carriage return (it cannot be one line of
// the text, and splitting it would smuggle in options) or failed growth; what
// was appended before stays in `text`. Nothing is logged.

// Takes vector[skip .. count-1] as the arguments.
bool initArgsTextFromMain(CxStr1p& text, int skip, int count, const char* const* vector,
                          const char* flags);
// Splits `source` like a command line (strTokenArg, blanks and line ends).
bool initArgsTextFromList(CxStr1p& text, const CxStr1p& source, const char* flags);
// `source` is already an argument text.
bool initArgsTextFromText(CxStr1p& text, const CxStr1p& source, const char* flags);

// The expansion step shared by the builders: appends the expansion of `args`
// (an argument text) to `text`. `nonOption` is shared by one whole build.
bool argsExpand(CxStr1p& text, bool& nonOption, const CxStr1p& args, bool cmdStart);

// The argument files the builds read, as named, since a build without 'A'
// last started; a run must not write over them.
const Vect1p_Vobj<CxStr1p>& argsFilesRead();
// Why the builds since then failed when it was a bound above ("" otherwise),
// for the caller to report.
const CxStr1p& argsBoundHit();

// Next argument of a command-line-like text from `pos`: delimiters (default
// " \t\r\n") separate, quotes group, a backslash takes the next byte along;
// quotes and backslashes stay in the token. False at the end, and for a token
// whose quote is left open (the token then still holds the text scanned).
// `flags` is accepted for other token rules and ignored.
bool strTokenArg(CxStr1p& tok, long long& pos, const CxStr1p& text, const CxStr1p& delims,
                 const char* flags);

// Number of arguments in an argument text (its line feeds).
long long countArgsText(const CxStr1p& text);

// Display quoting. Mode letters: 'a' (also null or "") full character set and
// quote an empty argument; 'c' reduced set (no whitespace) and empty not
// quoted; 'e' quote an empty argument; 'E' never quote it. A non-empty
// `charset` replaces the default set; `quote` 0 means the double quote.
// Result: the quote character to wrap with, '?' for "escape both quotes and
// wrap in double quotes", or 0 for none.
char strArgWantQuote(const CxStr1p& arg, const char* mode, char quote, const CxStr1p& charset);
CxStr1p strArgQuoteByCtx(const CxStr1p& arg, const char* mode, char quote,
                         const CxStr1p& charset);
bool strArgQuoteByCtxSet(CxStr1p& arg, const char* mode, char quote, const CxStr1p& charset);

// Appends " " (to an empty list), then the argument quoted for display, then " ".
bool argListAdd(CxStr1p& list, const CxStr1p& arg, char quote);
