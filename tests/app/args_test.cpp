/*
 * Tests how command-line arguments become an argument text holding one argument per line, each
 * ending in a line feed. Option groups like -ab split into -a -b, quotes stay as written, and any
 * line end inside an argument is refused. A -@ names a file whose arguments are inserted in place,
 * bounded by nesting depth and by the number of files per build. Tables cover tokenizing, the
 * choice of quote for display and the display list. A failed build leaves in the text the
 * arguments before the failure, which many cases check.
 */
#include "app/args.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/app/app_test_util.h"
#include "tests/support/run_program.h"

namespace {

using apptest::Args;
using apptest::argText;

// Skip count 0, so every entry of args is expanded; flags such as "C" or "A" are passed through as
// given.
bool buildFromMain(CxStr1p& text, const Args& args, const char* flags = nullptr) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return initArgsTextFromMain(text, 0, static_cast<int>(argv.size()), argv.data(), flags);
}

struct ExpandCase {
  const char* name;
  Args in;
  bool ok;
  Args out;  // what was built, also after a failure
};

// Shown by gtest in place of a byte dump of the case.
void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.name; }

class ArgsExpandTest : public ::testing::TestWithParam<ExpandCase> {};

// The text is compared even after a failure, since out holds what was built before it.
TEST_P(ArgsExpandTest, BuildsArgumentText) {
  const ExpandCase& c = GetParam();
  CxStr1p text;
  EXPECT_EQ(buildFromMain(text, c.in), c.ok);
  EXPECT_EQ(std::string(text.cstr()), argText(c.out));
}

// Rows worth tracing: -r10 splits into single characters, -12 stays whole as a negative number,
// and -1x fails after -s is kept. A lone quote character is kept, but an argument that opens a
// quote and never closes it fails.
INSTANTIATE_TEST_SUITE_P(
    Groups, ArgsExpandTest,
    ::testing::Values(
        ExpandCase{"Empty", {}, true, {}},
        ExpandCase{"GroupSplit", {"-ab"}, true, {"-a", "-b"}},
        ExpandCase{"GroupDigitsAlone", {"-r10"}, true, {"-r", "1", "0"}},
        ExpandCase{"NegativeNumberKept", {"-12"}, true, {"-12"}},
        ExpandCase{"DigitThenLetterFails", {"-s", "-1x", "-a"}, false, {"-s"}},
        ExpandCase{"LoneDashKept", {"-"}, true, {"-"}},
        ExpandCase{"SingleOptionKept", {"-a"}, true, {"-a"}},
        ExpandCase{"TwoDashNotSplit", {"--seed", "5"}, true, {"--seed", "5"}},
        ExpandCase{"EmptyArgumentKept", {"", "x"}, true, {"", "x"}},
        ExpandCase{"NonOptionsCopied", {"-a", "--", "-ab", "-@", "--"}, true,
                   {"-a", "--", "-ab", "-@", "--"}},
        ExpandCase{"FileOptionAtEndFails", {"-a", "-@"}, false, {"-a"}},
        ExpandCase{"GroupFileOptionAtEndFails", {"-v@"}, false, {"-v"}},
        ExpandCase{"ByteAfterAtFails", {"-v@x"}, false, {"-v"}},
        ExpandCase{"QuotedKept", {"\"a b\"", "'c'", "\"", "'"}, true, {"\"a b\"", "'c'", "\"", "'"}},
        ExpandCase{"UnbalancedDoubleQuoteFails", {"x", "\"abc", "y"}, false, {"x"}},
        ExpandCase{"UnbalancedSingleQuoteFails", {"'abc\""}, false, {}},
        ExpandCase{"QuoteInsideKept", {"a\"b"}, true, {"a\"b"}}),
    [](const ::testing::TestParamInfo<ExpandCase>& info) { return std::string(info.param.name); });

TEST(ArgsExpand, CommandStartModeCopiesTheRestUnchanged) {
  CxStr1p text;
  // With flag C, the options before the first non-option are split, and everything from prog on is
  // copied as it is, -@ included.
  EXPECT_TRUE(buildFromMain(text, {"-vq", "prog", "-ab", "-@"}, "C"));
  EXPECT_EQ(std::string(text.cstr()), argText({"-v", "-q", "prog", "-ab", "-@"}));
  // Without the mode the same arguments are expanded (and the -@ fails).
  EXPECT_FALSE(buildFromMain(text, {"-vq", "prog", "-ab", "-@"}));
}

TEST(ArgsExpand, AppendFlagKeepsTheText) {
  // Flag A appends to the existing text; without it, the next build replaces the text.
  CxStr1p text("old\n");
  EXPECT_TRUE(buildFromMain(text, {"-ab"}, "A"));
  EXPECT_STREQ(text.cstr(), "old\n-a\n-b\n");
  EXPECT_TRUE(buildFromMain(text, {"x"}));
  EXPECT_STREQ(text.cstr(), "x\n");
}

TEST(ArgsExpand, SkipsLeadingVectorEntries) {
  const char* argv[] = {"/usr/bin/quib", "-ab"};
  CxStr1p text;
  EXPECT_TRUE(initArgsTextFromMain(text, 1, 2, argv, nullptr));
  EXPECT_STREQ(text.cstr(), "-a\n-b\n");
  // A skip count past the argument count still succeeds, with an empty text.
  EXPECT_TRUE(initArgsTextFromMain(text, 5, 2, argv, nullptr));
  EXPECT_STREQ(text.cstr(), "");
}

TEST(ArgsExpand, NonOptionModeIsSharedAcrossCalls) {
  CxStr1p text;
  bool nonOption = true;
  // With nonOption already set on entry, -ab is copied unsplit: the mode carries over from an
  // earlier call.
  EXPECT_TRUE(argsExpand(text, nonOption, CxStr1p("-ab\n"), false));
  EXPECT_STREQ(text.cstr(), "-ab\n");
}

class ArgsFileTest : public ::testing::Test {
protected:
  testsupport::TempDir dir;
};

TEST_F(ArgsFileTest, FileArgumentsInsertedInPlace) {
  // In the file, CRLF, tabs and double blanks all separate arguments, and -vq is split as it would
  // be on the command line.
  ASSERT_TRUE(dir.write("a.args", "-s 7\r\n\t--sc  -vq\n"));
  CxStr1p text;
  EXPECT_TRUE(buildFromMain(text, {"-a", "-@", dir.file("a.args"), "-i", "x"}));
  EXPECT_EQ(std::string(text.cstr()), argText({"-a", "-s", "7", "--sc", "-v", "-q", "-i", "x"}));
}

TEST_F(ArgsFileTest, GroupEndingInAtReadsAFile) {
  ASSERT_TRUE(dir.write("a.args", "--hk"));
  CxStr1p text;
  // The trailing @ of a group takes the next argument as a file name, as -@ does.
  EXPECT_TRUE(buildFromMain(text, {"-v@", dir.file("a.args")}));
  EXPECT_EQ(std::string(text.cstr()), argText({"-v", "--hk"}));
}

TEST_F(ArgsFileTest, NestedFilesAndQuotesKept) {
  // Quotes and backslash escapes hold words together as one argument but stay in its text, so "my
  // file" keeps its quotes.
  ASSERT_TRUE(dir.write("inner.args", "-i \"my file\" 'it''s' a\\ b"));
  ASSERT_TRUE(dir.write("outer.args", "-a -@ " + dir.file("inner.args") + " -r2"));
  CxStr1p text;
  EXPECT_TRUE(buildFromMain(text, {"-@", dir.file("outer.args"), "-q"}));
  EXPECT_EQ(std::string(text.cstr()),
            argText({"-a", "-i", "\"my file\"", "'it''s'", "a\\ b", "-r", "2", "-q"}));
}

TEST_F(ArgsFileTest, DoubleDashInFileSwitchesTheRestOfTheCommandLine) {
  ASSERT_TRUE(dir.write("dd.args", "-a -- -bc"));
  CxStr1p text;
  // The -- read from the file switches off expansion for the rest of the real command line too, so
  // -de and a final -@ are copied as they are.
  EXPECT_TRUE(buildFromMain(text, {"-@", dir.file("dd.args"), "-de", "-@"}));
  EXPECT_EQ(std::string(text.cstr()), argText({"-a", "--", "-bc", "-de", "-@"}));
}

TEST_F(ArgsFileTest, SelfReferencingFileFails) {
  ASSERT_TRUE(dir.write("self.args", "-a -@ " + dir.file("self.args")));
  CxStr1p text;
  // The file names itself, so only the depth bound ends the recursion, and the build fails.
  EXPECT_FALSE(buildFromMain(text, {"-@", dir.file("self.args")}));
  // Each level added its -a before going deeper; the depth is bounded.
  EXPECT_EQ(countArgsText(text), kArgsFileDepthMax);
}

// "f" followed by the number (built step by step: GCC 12 misreports
// const char* + std::string temporaries under -Wrestrict).
std::string fileName(int i) {
  std::string s("f");
  s.append(std::to_string(i));
  return s;
}

TEST_F(ArgsFileTest, NestingUpToTheBoundWorks) {
  // f0 names f1, ..., the last names no file: kArgsFileDepthMax files in all.
  for (int i = 0; i < kArgsFileDepthMax; ++i) {
    // File i holds xi and, except the last, -@ naming file i+1. With a bound of 3 this gives f0:
    // x0 -@ f1, f1: x1 -@ f2, f2: x2.
    std::string content = "x";
    content.append(std::to_string(i));
    if (i + 1 < kArgsFileDepthMax) content.append(" -@ ").append(dir.file(fileName(i + 1)));
    ASSERT_TRUE(dir.write(fileName(i), content));
  }
  CxStr1p text;
  EXPECT_TRUE(buildFromMain(text, {"-@", dir.file("f0")}));
  // One argument per file, x0 through the last.
  EXPECT_EQ(countArgsText(text), kArgsFileDepthMax);
  // One level more fails.
  ASSERT_TRUE(dir.write("top", "-@ " + dir.file("f0")));
  EXPECT_FALSE(buildFromMain(text, {"-@", dir.file("top")}));
}

// Files side by side count towards one bound for the whole build: the top
// file and kArgsFilesMax - 1 names of an empty file are read, one more fails
// and says why; the next build starts counting anew.
TEST_F(ArgsFileTest, FilesReadUpToTheCountBound) {
  ASSERT_TRUE(dir.write("e", ""));
  std::string names;
  // kArgsFilesMax - 1 lines name the empty file e; with top itself that makes kArgsFilesMax reads,
  // reaching the bound without passing it.
  for (long long i = 0; i + 1 < kArgsFilesMax; ++i) names.append("-@ ").append(dir.file("e")).append("\n");
  ASSERT_TRUE(dir.write("top", names + "-a"));
  // over trades the -a for one more -@ e, a single read past the bound.
  ASSERT_TRUE(dir.write("over", names + "-@ " + dir.file("e")));
  CxStr1p text;
  EXPECT_TRUE(buildFromMain(text, {"-@", dir.file("top")}));
  EXPECT_EQ(argsFilesRead().count(), kArgsFilesMax);
  EXPECT_STREQ(argsBoundHit().cstr(), "");
  EXPECT_FALSE(buildFromMain(text, {"-@", dir.file("over")}));
  EXPECT_EQ(std::string(argsBoundHit().cstr()),
            "Argument file '" + dir.file("e") + "': more than 4096 argument files to read");
  // argsBoundHit is emptied along with the count.
  EXPECT_TRUE(buildFromMain(text, {"-a"}));
  EXPECT_STREQ(argsBoundHit().cstr(), "");
}

TEST_F(ArgsFileTest, UnreadableOrBadFilesFail) {
  ASSERT_TRUE(dir.write("unclosed.args", "-a \"my file -r 3"));
  // The explicit length of 8 keeps the zero byte, where a plain literal would end.
  ASSERT_TRUE(dir.write("zero.args", std::string("-a -r\0 3", 8)));
  ASSERT_TRUE(dir.write("badgroup.args", "-a -2x"));
  ASSERT_TRUE(dir.write("empty.args", ""));
  CxStr1p text;
  // An unclosed quote would silently drop the options behind it.
  EXPECT_FALSE(buildFromMain(text, {"-@", dir.file("unclosed.args")}));
  EXPECT_STREQ(text.cstr(), "-a\n");
  // A zero byte would silently cut an argument short.
  EXPECT_FALSE(buildFromMain(text, {"-@", dir.file("zero.args")}));
  // -2x fails inside a file just as -1x does on the command line.
  EXPECT_FALSE(buildFromMain(text, {"-@", dir.file("badgroup.args")}));
  // A missing file fails, and the -a before it stays in the text.
  EXPECT_FALSE(buildFromMain(text, {"-a", "-@", dir.file("missing.args")}));
  EXPECT_STREQ(text.cstr(), "-a\n");
  // An empty file adds nothing, and the build goes on to -a.
  EXPECT_TRUE(buildFromMain(text, {"-@", dir.file("empty.args"), "-a"}));
  EXPECT_STREQ(text.cstr(), "-a\n");
}

// An argument holding a line end cannot be one line of the text: it is
// refused, never split into arguments of its own choosing; the arguments
// before it are kept.
TEST(ArgsExpand, LineEndInsideAnArgumentFails) {
  // Each kind of line end (LF, CR, CRLF) is tried alone, inside an argument and at the end of an
  // option.
  for (const char* bad : {"x\n-o", "x\r-o", "x\r\n-o", "\n", "-a\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(bad)));
    CxStr1p text;
    EXPECT_FALSE(buildFromMain(text, {"-a", bad, "-q"}));
    EXPECT_STREQ(text.cstr(), "-a\n");
    EXPECT_FALSE(buildFromMain(text, {"--", bad}));
    // The same argument quoted inside a list string is refused as well, leaving -a.
    EXPECT_FALSE(initArgsTextFromList(text, CxStr1p((std::string("-a \"") + bad + "\"").c_str()), nullptr));
    EXPECT_STREQ(text.cstr(), "-a\n");
  }
  // Quoted or escaped, a line end stays inside the token: refused as well.
  CxStr1p text;
  EXPECT_FALSE(initArgsTextFromList(text, CxStr1p("-i 'a\nb'"), nullptr));
  EXPECT_FALSE(initArgsTextFromList(text, CxStr1p("-i a\\\nb"), nullptr));
  EXPECT_FALSE(initArgsTextFromList(text, CxStr1p("-i a\\\rb"), nullptr));
  // Between arguments a line end only separates them.
  EXPECT_TRUE(initArgsTextFromList(text, CxStr1p("-i\r\na\rb\n"), nullptr));
  // Between tokens, CR, LF and CRLF all split: "a\rb" gives a and b.
  EXPECT_EQ(std::string(text.cstr()), argText({"-i", "a", "b"}));
}

TEST_F(ArgsFileTest, QuotedLineEndInAFileFailsAndEveryFileReadIsListed) {
  ASSERT_TRUE(dir.write("inner.args", "-i \"in.bin\n-o\nvictim\""));
  ASSERT_TRUE(dir.write("outer.args", "-a -@ " + dir.file("inner.args")));
  CxStr1p text;
  EXPECT_FALSE(buildFromMain(text, {"-@", dir.file("outer.args")}));
  EXPECT_STREQ(text.cstr(), "-a\n-i\n");
  // Both files count as read, in the order they were opened, even though the build failed.
  ASSERT_EQ(argsFilesRead().count(), 2);
  EXPECT_STREQ(argsFilesRead()[0].cstr(), dir.file("outer.args").c_str());
  EXPECT_STREQ(argsFilesRead()[1].cstr(), dir.file("inner.args").c_str());
  // A new build starts a new list; 'A' adds to it.
  EXPECT_TRUE(buildFromMain(text, {"-a"}));
  EXPECT_EQ(argsFilesRead().count(), 0);
  // With A the list carries on: it was 0 after the last build, and reading inner.args makes it 1.
  EXPECT_FALSE(buildFromMain(text, {"-@", dir.file("inner.args")}, "A"));
  EXPECT_EQ(argsFilesRead().count(), 1);
}

TEST(ArgsFromList, SplitsLikeACommandLine) {
  CxStr1p text;
  // Leading and trailing blanks are dropped, -ab is split, and 'x y' keeps its quotes.
  EXPECT_TRUE(initArgsTextFromList(text, CxStr1p(" -s 7\t--sc\r\n-ab 'x y' "), nullptr));
  EXPECT_EQ(std::string(text.cstr()), argText({"-s", "7", "--sc", "-a", "-b", "'x y'"}));
  EXPECT_TRUE(initArgsTextFromList(text, CxStr1p(""), nullptr));
  EXPECT_STREQ(text.cstr(), "");
  EXPECT_FALSE(initArgsTextFromList(text, CxStr1p("-a 'open"), nullptr));
}

TEST(ArgsFromText, ExpandsAnArgumentText) {
  CxStr1p text;
  EXPECT_TRUE(initArgsTextFromText(text, CxStr1p("-ab\n\n--x\n"), nullptr));
  EXPECT_STREQ(text.cstr(), "-a\n-b\n\n--x\n");
  // Source and destination may be the same object.
  EXPECT_TRUE(initArgsTextFromText(text, text, nullptr));  // in place
  EXPECT_STREQ(text.cstr(), "-a\n-b\n\n--x\n");
}

TEST(CountArgsText, CountsLines) {
  EXPECT_EQ(countArgsText(CxStr1p()), 0);
  // Counts line ends: "a\n\nb\n" has three, the empty middle argument included.
  EXPECT_EQ(countArgsText(CxStr1p("a\n\nb\n")), 3);
}

struct TokenCase {
  const char* text;
  std::vector<std::string> tokens;
  bool endsOpen;          // the last call stopped at an unclosed quote
  const char* openToken;  // the token text it left
};

// A token runs to the next unquoted blank, keeping its quotes and backslashes; a trailing
// backslash stays, and quotes inside a word join across blanks, as in a"b c"d.
TEST(StrTokenArg, Table) {
  const TokenCase cases[] = {
      {"", {}, false, ""},
      {" \t\r\n ", {}, false, ""},
      {"  a  b ", {"a", "b"}, false, ""},
      {"-i \"my file\" x", {"-i", "\"my file\"", "x"}, false, ""},
      {"a\\ b c", {"a\\ b", "c"}, false, ""},
      {"'a \"b' c", {"'a \"b'", "c"}, false, ""},
      {"\"a\\\"b\" c", {"\"a\\\"b\"", "c"}, false, ""},
      {"x\\", {"x\\"}, false, ""},
      {"a\"b c\"d e", {"a\"b c\"d", "e"}, false, ""},
      {"a \"open b", {"a"}, true, "\"open b"},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.text);
    const CxStr1p text(c.text);
    CxStr1p tok;
    long long pos = 0;
    std::vector<std::string> got;
    while (strTokenArg(tok, pos, text, CxStr1p(), nullptr)) got.emplace_back(tok.cstr());
    EXPECT_EQ(got, c.tokens);
    EXPECT_EQ(!tok.isEmpty(), c.endsOpen);
    if (c.endsOpen) {
      EXPECT_STREQ(tok.cstr(), c.openToken);
    }
  }
}

TEST(StrTokenArg, OwnDelimitersAndBadPositions) {
  const CxStr1p text("a;b c;;d");
  CxStr1p tok;
  long long pos = 0;
  std::vector<std::string> got;
  while (strTokenArg(tok, pos, text, CxStr1p(";"), nullptr)) got.emplace_back(tok.cstr());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b c", "d"}));
  pos = -1;
  // A negative position or one past the end fails at once.
  EXPECT_FALSE(strTokenArg(tok, pos, text, CxStr1p(), nullptr));
  pos = 99;
  EXPECT_FALSE(strTokenArg(tok, pos, text, CxStr1p(), nullptr));
}

struct QuoteCase {
  const char* arg;
  const char* mode;
  char quote;
  const char* charset;
  char want;
  const char* shown;  // strArgQuoteByCtx
};

TEST(StrArgWantQuote, Table) {
  // An empty argument gets double quotes under modes "a", "e" or null, none under "c" or "aE". A
  // quote passed in wins, and an argument holding one quote kind takes the other. With both kinds
  // the result is '?', shown in double quotes with each quote backslashed. Arguments already
  // quoted, or name='value', are left bare. With charset "x", "axb" is quoted but "a b" is not.
  const QuoteCase cases[] = {
      {"", "a", 0, "", '"', "\"\""},
      {"", nullptr, 0, "", '"', "\"\""},
      {"", "", '\'', "", '\'', "''"},
      {"", "c", 0, "", 0, ""},
      {"", "e", 0, "", '"', "\"\""},
      {"", "aE", 0, "", 0, ""},
      {"\"", "a", 0, "", '\'', "'\"'"},
      {"'", "a", 0, "", '"', "\"'\""},
      {"x", "a", 0, "", 0, "x"},
      {" ", "a", 0, "", '"', "\" \""},
      {" ", "c", 0, "", 0, " "},
      {"|", "c", 0, "", '"', "\"|\""},
      {"ab", "a", 0, "", 0, "ab"},
      {"a b", "a", 0, "", '"', "\"a b\""},
      {"a b", "a", '\'', "", '\'', "'a b'"},
      {"a\tb", "c", 0, "", 0, "a\tb"},
      {"a;b", "c", 0, "", '"', "\"a;b\""},
      {"~user", "a", 0, "", '"', "\"~user\""},
      {"\"a b\"", "a", 0, "", 0, "\"a b\""},
      {"'a b'", "a", 0, "", 0, "'a b'"},
      {"x='a b'", "a", 0, "", 0, "x='a b'"},
      {"x=\"a b\"", "a", 0, "", 0, "x=\"a b\""},
      {"it's", "a", 0, "", '"', "\"it's\""},
      {"say \"hi\" now", "a", 0, "", '\'', "'say \"hi\" now'"},
      {"a'b\"c", "a", 0, "", '?', "\"a\\'b\\\"c\""},
      {"axb", "a", 0, "x", '"', "\"axb\""},
      {"a b", "a", 0, "x", 0, "a b"},
  };
  for (const QuoteCase& c : cases) {
    SCOPED_TRACE(std::string("arg [") + c.arg + "] mode " + (c.mode ? c.mode : "null"));
    const CxStr1p arg(c.arg);
    EXPECT_EQ(strArgWantQuote(arg, c.mode, c.quote, CxStr1p(c.charset)), c.want);
    EXPECT_STREQ(strArgQuoteByCtx(arg, c.mode, c.quote, CxStr1p(c.charset)).cstr(), c.shown);
  }
}

TEST(ArgListAdd, BuildsTheDisplayList) {
  CxStr1p list;
  // The first add puts a space before and after the entry; each later add appends the argument and
  // a space, quoting as needed.
  EXPECT_TRUE(argListAdd(list, CxStr1p(""), 0));
  EXPECT_STREQ(list.cstr(), " \"\" ");
  list.setCstr("");
  for (const char* a : {"-i", "my file", "it's"}) EXPECT_TRUE(argListAdd(list, CxStr1p(a), 0));
  EXPECT_STREQ(list.cstr(), " -i \"my file\" \"it's\" ");
}

}  // namespace
