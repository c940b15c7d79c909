// The frame as a user sees it: start-up, arguments, help and version, the
// one-action rule, error lines, the run summary and the exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/run_quib.h"

namespace {

// The version block starts and ends with a blank line. The help text begins with it, and the
// Version case expects it alone.
const std::string kVersion =
    "\n"
    "App Info: quib ( Hash, Bofty )\n"
    "Version : z250919\n"
    "Copyright (c) 2025-2026 quib developers\n"
    "\n";

// Output is compared byte for byte, so any change in help wording, spacing or line order must be
// made here too.
const std::string kHelp = kVersion +
                          "\n"
                          "Usage: quib [options]\n"
                          "\n"
                          "-s|--seed uint32\n"
                          "  Init with Seed.\n"
                          "-c|--chaos uint32\n"
                          "  Chaos constant.\n"
                          "  For longer keys: use a file or use this several times.\n"
                          "--sf|--seed-file file\n"
                          "  Init with seed from the file.\n"
                          "--cf|--chaos-file file\n"
                          "  Chaos constant is read from the file.\n"
                          "  For longer keys: use several uint32 numbers.\n"
                          "-m|--method str\n"
                          "  Method:\n"
                          "      sma, ams, smash, shams,\n"
                          "      sma4, ams4, smash4, shams4.\n"
                          "      '4x' variants trade speed for chaos.\n"
                          "\n"
                          "-i|--in file\n"
                          "  Input file.\n"
                          "-o|--out file\n"
                          "  Output file.\n"
                          "\n"
                          "--sc|--scan-chaos\n"
                          "  Compute chaos & conflicts using lines from file.\n"
                          "--cl|--conflicts-limit uint\n"
                          "  Show values with number of conflicts <= limit.\n"
                          "  Bounds: [0..INT32_MAX].\n"
                          "\n"
                          "--hk|--hex-key\n"
                          "  Convert input to hex. Useful for a long Chaos key.\n"
                          "--rev|--reverse\n"
                          "  Reverses the order the of bytes per item.\n"
                          "\n"
                          "-a|--apply\n"
                          "  Apply seed & chaos to binary data.\n"
                          "-r|--rounds uint\n"
                          "  Apply number of rounds, [default] 1.\n"
                          "  Bounds: [1..INT32_MAX].\n"
                          "--nsf|--next-seed-file file\n"
                          "  Next seed value can be used when files are joined.\n"
                          "--verify\n"
                          "  Extra verifications steps. Only for debugging.\n"
                          "\n"
                          "--\n"
                          "  Non-options from now on.\n"
                          "-@ file\n"
                          "  Read arguments from file.\n"
                          "-v|--verbose\n"
                          "  Verbose messages.\n"
                          "-q|--quiet\n"
                          "  Supress messages.\n"
                          "-h|--help\n"
                          "  Show this help.\n"
                          "-V|--version\n"
                          "  Show version.\n"
                          "\n"
                          "One-dash options are expanded: '-ab' becomes '-a' '-b'.\n"
                          "\n"
                          "Special file names:\n"
                          "  /dev/stdin, /dev/stdout, /dev/stderr, /dev/null.\n"
                          "\n"
                          "Actions: scan-chaos, hex-key, apply.\n"
                          "  Exactly one action is expected.\n"
                          "Scan-chaos action:\n"
                          "  - Uses Chaos values in default interval [1000..INT16_MAX].\n"
                          "  - Uses Specified Seed OR each Seed from the specified Seed List.\n"
                          "Hex-key action:\n"
                          "  - Convert the data to hex.\n"
                          "  - Tries to avoid several zero bytes.\n"
                          "  - Useful to generate a long Chaos key in a file.\n"
                          "Apply action:\n"
                          "  - Uses Seed and Chaos OR Seed and Chaos Array.\n"
                          "  - Unspecified seed is zero.\n"
                          "\n";

// The closing summary of a successful run. {TIME} is the elapsed-time placeholder that matchText
// accepts.
const std::string kDone = "\n~~ quib | Done | Time {TIME} | ret_code: 0\n";
// The closing summary of a run with one error, which exits with 2.
const std::string kFailed1 = "\n!! quib | Errors 1 | Time {TIME} | error: 2\n";
// Closing line of a failed argument parse. It comes with no run summary and exit code 2.
const std::string kWrongArgs = "!! quib | Wrong app arguments\n";
// Reported when zero actions or more than one are given.
const std::string kOneAction = "!! quib | Exactly one action is expected.\n";

// One run of the binary. out is compared exactly, err as a pattern, then the exit code.
struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string stdinBytes;
  std::vector<std::pair<std::string, std::string>> files;  // written to the working directory
  std::string out;
  std::string err;  // pattern: {TIME} elapsed time, {CWD} the working directory
  int exitCode;
};

// Shown by gtest in place of a byte dump of the case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Each search resumes just past the inserted text, so a replacement that itself contains from is
// not replaced again. For example, "a{CWD}b" with "/x" replaces at 1, and the next search starts
// at 3.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

class FrameE2E : public ::testing::TestWithParam<Case> {};

// Runs in a fresh directory used as the working directory, so relative names in args and in
// argument files resolve to c.files.
TEST_P(FrameE2E, Runs) {
  const Case& c = GetParam();
  e2e::TempDir dir;
  for (const auto& [name, bytes] : c.files) ASSERT_TRUE(dir.write(name, bytes));
  e2e::RunOptions o;
  o.args = c.args;
  o.stdinBytes = c.stdinBytes;
  o.cwd = dir.path();
  const e2e::RunResult r = e2e::runQuib(o);
  // If the binary never started, the comparisons below would mean nothing.
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.out, c.out);
  // The directory is made canonical, resolving links, and put into the form the binary prints
  // before it replaces {CWD}.
  const std::string cwd = e2e::quibPathOf(std::filesystem::canonical(dir.path()).string());
  EXPECT_TRUE(e2e::matchText(replaceAll(c.err, "{CWD}", cwd), r.err))
      << "stderr was:\n" << r.err << "\nexpected:\n" << c.err;
  EXPECT_EQ(r.exitCode, c.exitCode);
}

// Written into self.args itself, so that file names itself as the next argument file.
const std::string kSelfArgs = "-@ self.args";

// f0 .. f11 each name the next file three times; f12 holds an action.
const std::vector<std::pair<std::string, std::string>> kFanOut = [] {
  // Builds files f0 to f11. Each one reads "-@ f(i+1) -@ f(i+1)\n-@ f(i+1)\n", so f0 names f1
  // three times. Fully expanded, that is 3^12 = 531441 reads of f12, and the run stops at the
  // 4096-file bound.
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 12; ++i) {
    std::string next = "f";
    next.append(std::to_string(i + 1));
    std::string name = "f";
    name.append(std::to_string(i));
    std::string text;
    // Both a space and a newline are used as separators, so both count as argument breaks.
    for (const char* sep : {" ", "\n", "\n"}) text.append("-@ ").append(next).append(sep);
    files.emplace_back(name, text);
  }
  // The last level holds a valid action, so the only possible failure is the file-count bound.
  files.emplace_back("f12", "--hk");
  return files;
}();

// Some rows to note. "-v@" expands to "-v" "-@". A method read as "Bogus" is reported as 'bogus'.
// "-ar0" fails the same way as "-r 0". Arguments after "--" are no options, so they count as no
// action. Help printed before a bad option still appears on standard output.
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameE2E,
    ::testing::Values(
        Case{"NoArguments", {}, "", {}, "", kOneAction + kFailed1, 2},
        Case{"Help", {"-h"}, "", {}, kHelp, kDone, 0},
        Case{"HelpTwice", {"-h", "--help"}, "", {}, kHelp + kHelp, kDone, 0},
        Case{"HelpThenBogus", {"-h", "--bogus"}, "", {}, kHelp,
             "!! quib | Wrong option arg '--bogus', try --help\n" + kWrongArgs, 2},
        Case{"Version", {"-V"}, "", {}, kVersion, kDone, 0},
        Case{"VersionAndHelpInOrder", {"--version", "-h"}, "", {}, kVersion + kHelp, kDone, 0},
        Case{"HelpWinsOverActions", {"-h", "--hk", "-a"}, "", {}, kHelp, kDone, 0},
        Case{"Verbose", {"-v", "--hk", "-m", "bogus", "--sf", "seeds", "-i", "my file"}, "",
             {{"seeds", "1 0x2a"}}, "",
             "\n~_ quib | exe & args: quib -v --hk -m bogus --sf seeds -i \"my file\"  | cwd: "
             "{CWD}\n\n"
             "~_ quib | 0x00000001 Seed\n~_ quib | 0x0000002A Seed\n"
             "!! quib | unknown method 'bogus'\n" + kFailed1,
             2},
        Case{"VerboseShowsParseErrorsToo", {"-x", "-v"}, "", {}, "",
             "!! quib | Wrong option arg '-x', try --help\n\n"
             "~_ quib | exe & args: quib -x -v  | cwd: {CWD}\n\n" + kWrongArgs,
             2},
        Case{"Quiet", {"-q"}, "", {}, "", "", 2},
        Case{"QuietHelp", {"-q", "-h"}, "", {}, kHelp, "", 0},
        Case{"QuietDoesNotHideParseErrors", {"-q", "-x"}, "", {}, "",
             "!! quib | Wrong option arg '-x', try --help\n", 2},
        Case{"LimitOutOfRange", {"--cl", "2147483648"}, "", {}, "",
             "!! quib | wrong value '2147483648' for arg '--cl'\n" + kWrongArgs, 2},
        Case{"RoundsZero", {"-a", "-r", "0"}, "", {}, "",
             "!! quib | wrong value '0' for arg '-r'\n" + kWrongArgs, 2},
        Case{"RoundsGrouped", {"-ar0"}, "", {}, "",
             "!! quib | wrong value '0' for arg '-r'\n" + kWrongArgs, 2},
        Case{"UnfinishedSeed", {"--hk", "-s"}, "", {}, "",
             "!! quib | Unfinished arg '-s'\n" + kWrongArgs, 2},
        Case{"UnfinishedFileOption", {"--hk", "-@"}, "", {}, "", kWrongArgs, 2},
        Case{"BadGroup", {"--hk", "-1x"}, "", {}, "", kWrongArgs, 2},
        Case{"EqualsFormIsNoOption", {"--seed=5"}, "", {}, "",
             "!! quib | Wrong option arg '--seed=5', try --help\n" + kWrongArgs, 2},
        Case{"GroupOfUnknownLetters", {"-xy"}, "", {}, "",
             "!! quib | Wrong option arg '-x', try --help\n"
             "!! quib | Wrong option arg '-y', try --help\n" + kWrongArgs,
             2},
        Case{"NonOptionsAreNoActions", {"--", "-h", "--hk"}, "", {}, "", kOneAction + kFailed1, 2},
        Case{"TwoActions", {"--hk", "-a"}, "", {}, "", kOneAction + kFailed1, 2},
        Case{"ThreeActionsGrouped", {"-a", "--sc", "--hex-key"}, "", {}, "",
             kOneAction + kFailed1, 2},
        Case{"UnknownMethod", {"--hk", "-m", "shash"}, "", {}, "",
             "!! quib | unknown method 'shash'\n" + kFailed1, 2},
        Case{"ArgumentFile", {"-@", "v.args"}, "", {{"v.args", "-V\n"}}, kVersion, kDone, 0},
        Case{"ArgumentFileNested", {"-v@", "a.args"}, "",
             {{"a.args", "--hk -@ b.args"}, {"b.args", " -m\tBogus "}}, "",
             "\n~_ quib | exe & args: quib -v --hk -m Bogus  | cwd: {CWD}\n\n"
             "!! quib | unknown method 'bogus'\n" + kFailed1,
             2},
        Case{"ArgumentFileDoubleDash", {"-@", "dd.args", "-h"}, "", {{"dd.args", "--"}}, "",
             kOneAction + kFailed1, 2},
        Case{"ArgumentFileSelfReference", {"-@", "self.args"}, "", {{"self.args", kSelfArgs}}, "",
             kWrongArgs, 2},
        Case{"ArgumentFileMissing", {"-@", "missing.args"}, "", {}, "", kWrongArgs, 2},
        Case{"ArgumentFileUnclosedQuote", {"-@", "q.args"}, "", {{"q.args", "-V \"oops -h"}},
             kVersion, kWrongArgs, 2},
        Case{"ArgumentsFromStdin", {"-@", "/dev/stdin"}, "-V\n", {}, kVersion, kDone, 0},
        Case{"SeedFileWithZeroByte", {"--hk", "--sf", "seed.bin"}, "",
             {{"seed.bin", std::string("1\0 2", 4)}}, "",
             "!! quib | Wrong seed file 'seed.bin'\n" + kFailed1, 2},
        Case{"ChaosFileWithZeroByte", {"--hk", "--cf", "chaos.bin"}, "",
             {{"chaos.bin", std::string("7\0", 2)}}, "",
             "!! quib | Wrong chaos file 'chaos.bin'\n" + kFailed1, 2},
        Case{"SeedFileMissing", {"--hk", "--sf", "nope"}, "", {}, "",
             "!! quib | Wrong seed file 'nope'\n" + kFailed1, 2},
        Case{"SeedFileNotANumber", {"--hk", "-m", "x", "--sf", "s"}, "", {{"s", "12 zz yy"}}, "",
             "!! quib | Wrong seed file 's': 'zz' is no number\n" + kFailed1, 2},
        Case{"ChaosFileWithCtrlZ", {"--hk", "-m", "x", "--cf", "c"}, "", {{"c", "5\r\n\x1a"}}, "",
             "!! quib | Wrong chaos file 'c': '\x1a' is no number\n" + kFailed1, 2},
        Case{"ChaosFileWithTwoByteOrderMarks", {"--hk", "-m", "x", "--cf", "c"}, "",
             {{"c", "\xEF\xBB\xBF\xEF\xBB\xBF" "5"}}, "",
             "!! quib | Wrong chaos file 'c': '\xEF\xBB\xBF" "5' is no number\n" + kFailed1, 2},
        // Editors put a byte-order mark at the start of a text file; it is no
        // part of the first argument or number.
        Case{"ArgumentFileWithByteOrderMark", {"-@", "bom.args"}, "",
             {{"bom.args", "\xEF\xBB\xBF-V\n"}}, kVersion, kDone, 0},
        Case{"SeedAndChaosFilesWithByteOrderMark",
             {"-v", "--hk", "-m", "bogus", "--sf", "s", "--cf", "c"}, "",
             {{"s", "\xEF\xBB\xBF" "7|8"}, {"c", "\xEF\xBB\xBF" "0x2a\r\n"}}, "",
             "\n~_ quib | exe & args: quib -v --hk -m bogus --sf s --cf c  | cwd: {CWD}\n\n"
             "~_ quib | 0x00000007 Seed\n~_ quib | 0x00000008 Seed\n~_ quib | 0x0000002A Chaos\n"
             "!! quib | unknown method 'bogus'\n" + kFailed1,
             2},
        // Files that each name the next level three times: 3^12 files to read
        // unless the count of files is bounded.
        Case{"ArgumentFilesFanOut", {"-@", "f0"}, "", kFanOut, "",
             "!! quib | Argument file 'f12': more than 4096 argument files to read\n" + kWrongArgs,
             2},
        Case{"SeedFileFromStdin", {"-v", "--hk", "-m", "bogus", "--sf", "/dev/stdin"}, "7|8", {},
             "",
             "\n~_ quib | exe & args: quib -v --hk -m bogus --sf /dev/stdin  | cwd: {CWD}\n\n"
             "~_ quib | 0x00000007 Seed\n~_ quib | 0x00000008 Seed\n"
             "!! quib | unknown method 'bogus'\n" + kFailed1,
             2}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Help and version text that cannot be written fail the run.
TEST(FrameE2EOutput, UnwritableStandardOutputFails) {
  // Each row is a way for standard output to be unusable when help or version text is written.
  struct {
    const char* name;
    std::vector<std::string> args;
    e2e::StdoutMode mode;
  } const cases[] = {
      {"HelpToFullDisk", {"-h"}, e2e::StdoutMode::File},
      {"VersionToFullDisk", {"-V"}, e2e::StdoutMode::File},
      {"HelpToBrokenPipe", {"-h"}, e2e::StdoutMode::BrokenPipe},
      {"HelpToClosedStdout", {"--help"}, e2e::StdoutMode::Closed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::RunOptions o;
    o.args = c.args;
    o.stdoutMode = c.mode;
    // /dev/full opens fine but fails every write for lack of space, which stands for a full disk.
    o.stdoutPath = "/dev/full";
    const e2e::RunResult r = e2e::runQuib(o);
    // A broken pipe must not end the process by a signal. The run has to report the write failure
    // itself and exit with 2.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(
        e2e::matchText("!! quib | Cannot write to standard output\n" + kFailed1, r.err))
        << r.err;
  }
}

// Empty standard input is an empty argument file, not a failure.
TEST(FrameE2EOutput, ArgumentsFromEmptyStdin) {
  // Both a /dev/null standard input and an empty byte stream count as an empty argument file, and
  // the version that follows still prints.
  for (e2e::StdinMode mode : {e2e::StdinMode::DevNull, e2e::StdinMode::Bytes}) {
    e2e::RunOptions o;
    o.args = {"-@", "/dev/stdin", "-V"};
    o.stdinMode = mode;
    const e2e::RunResult r = e2e::runQuib(o);
    EXPECT_EQ(r.out, kVersion);
    EXPECT_TRUE(e2e::matchText(kDone, r.err)) << r.err;
    EXPECT_EQ(r.exitCode, 0);
  }
}

// A failed start-up step is reported once the log exists; help still prints.
TEST(FrameE2EOutput, FailedStartUpStepIsReported) {
  // Skipped on Windows for the reason in the message below.
  if (e2e::quibIsWindows())
    GTEST_SKIP() << "cannot happen on Windows: a directory that is a process's working directory "
                    "cannot be removed, and Wine starts a program in an existing directory";
  e2e::TempDir dir;
  // The run starts inside gone, and the run helper removes that directory, so the start-up step
  // that records the working directory fails.
  const std::string gone = dir.file("gone");
  ASSERT_TRUE(std::filesystem::create_directory(gone));
  e2e::RunOptions o;
  o.args = {"-h"};
  o.cwd = gone;
  o.removeCwd = true;
  const e2e::RunResult r = e2e::runQuib(o);
  EXPECT_EQ(r.out, kHelp);
  // The whole log is this one line: it has no run summary after it.
  EXPECT_EQ(r.err, "!! quib | Start-up step failed: init orig cwd\n");
  // Help was printed, but the failed start-up step still makes the exit code 2.
  EXPECT_EQ(r.exitCode, 2);

  o.args = {"-q", "-h"};
  // The previous run removed the directory, so it is made again before the next run.
  ASSERT_TRUE(std::filesystem::create_directory(gone));
  // With -q the start-up failure line is silenced too, yet the exit code stays 2.
  const e2e::RunResult quiet = e2e::runQuib(o);
  EXPECT_EQ(quiet.out, kHelp);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.exitCode, 2);
}

}  // namespace
