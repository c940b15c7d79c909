#include "app/conf.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/log.h"
#include "tests/app/app_test_util.h"
#include "tests/support/run_program.h"

namespace {

using apptest::Args;
using apptest::argText;

// Copies each entry of the list into a std::string so gtest can compare and print whole lists.
std::vector<std::string> listOf(const Vect1p_Vobj<CxStr1p>& v) {
  std::vector<std::string> out;
  for (long long i = 0; i < v.count(); ++i) out.emplace_back(v.at(i).cstr());
  return out;
}

// A fresh run record and a log that writes into memory only, under the name quib.
class ConfTest : public apptest::MemLogTest {
protected:
  // Joins the arguments into one text with argText and hands it to args2Conf. The result is true
  // only if every argument was accepted.
  bool parse(const Args& args) { return args2Conf(CxStr1p(argText(args).c_str())); }
  Conf& conf() { return vars_.conf; }

  // The record that parsing fills. Tests that swap the static pointers set them back to this
  // record before they end.
  Vars vars_;
  // Holds the seed and chaos files that the appInitEnv tests write. file() gives the path to pass
  // on the command line.
  testsupport::TempDir dir_;
};

// ok is the expected return of parse. log is the exact expected log text, where "" means nothing
// may be logged. name becomes the test name.
struct ParseCase {
  const char* name;
  Args args;
  bool ok;
  const char* log;
};

// Shown by gtest in place of a byte dump of the case.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ArgsToConfMessages : public ConfTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ArgsToConfMessages, LogsEachWrongArgument) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(parse(c.args), c.ok);
  EXPECT_EQ(log(), c.log);
}

// The cases fix these rules. Only "--name value" is accepted, never "--name=value", and names are
// case-sensitive. Limits run from 0 to 2147483647 and rounds from 1 to 0x7fffffff, with hex
// allowed. A seed or chaos text that is no number fails without a message. A value is taken even
// when it starts with a dash. After "--" every argument is a non-option. The naming lambda
// requires each name to be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Parser, ArgsToConfMessages,
    ::testing::Values(
        ParseCase{"Empty", {}, true, ""},
        ParseCase{"UnknownOption", {"-x"}, false, "!! quib | Wrong option arg '-x', try --help\n"},
        ParseCase{"LoneDash", {"-"}, false, "!! quib | Wrong option arg '-', try --help\n"},
        ParseCase{"EqualsForm", {"--seed=5"}, false,
                  "!! quib | Wrong option arg '--seed=5', try --help\n"},
        ParseCase{"WrongCase", {"--Seed", "5"}, false,
                  "!! quib | Wrong option arg '--Seed', try --help\n"},
        ParseCase{"Unfinished", {"-a", "-s"}, false, "!! quib | Unfinished arg '-s'\n"},
        ParseCase{"UnfinishedLongName", {"--next-seed-file"}, false,
                  "!! quib | Unfinished arg '--next-seed-file'\n"},
        ParseCase{"LimitTooBig", {"--cl", "2147483648"}, false,
                  "!! quib | wrong value '2147483648' for arg '--cl'\n"},
        ParseCase{"LimitNegative", {"--conflicts-limit", "-1"}, false,
                  "!! quib | wrong value '-1' for arg '--conflicts-limit'\n"},
        ParseCase{"LimitNoNumber", {"--cl", "x"}, false, "!! quib | wrong value 'x' for arg '--cl'\n"},
        ParseCase{"LimitBounds", {"--cl", "0", "--cl", "2147483647"}, true, ""},
        ParseCase{"RoundsZero", {"-r", "0"}, false, "!! quib | wrong value '0' for arg '-r'\n"},
        ParseCase{"RoundsTooBig", {"--rounds", "2147483648"}, false,
                  "!! quib | wrong value '2147483648' for arg '--rounds'\n"},
        ParseCase{"RoundsBounds", {"-r", "1", "-r", "0x7fffffff"}, true, ""},
        ParseCase{"SeedNoNumberIsSilent", {"-s", "x"}, false, ""},
        ParseCase{"ChaosNoNumberIsSilent", {"--chaos", ""}, false, ""},
        ParseCase{"ValueMayLookLikeAnOption", {"-m", "-v", "-o", "--"}, true, ""},
        ParseCase{"NonOptionsAfterDoubleDash", {"--", "-x", "--", "-s"}, true, ""},
        ParseCase{"NeverStopsEarly", {"-x", "-r", "0", "-y", "-c"}, false,
                  "!! quib | Wrong option arg '-x', try --help\n"
                  "!! quib | wrong value '0' for arg '-r'\n"
                  "!! quib | Wrong option arg '-y', try --help\n"
                  "!! quib | Unfinished arg '-c'\n"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST_F(ConfTest, ShortOptionsFillEveryField) {
  // Sets every field through short options. Repeating -s shows that seed keeps the last converted
  // value while seeds keeps every text. "word" and the trailing "" are collected as non-options.
  EXPECT_TRUE(parse({"-s", "1", "-s", "0x10", "-c", "7", "--sf", "sf", "--cf", "cf", "-m", "AMS",
                     "-i", "in", "-o", "out", "--sc", "--cl", "5", "--hk", "--rev", "-a", "-r",
                     "3", "--nsf", "nsf", "--verify", "-v", "word", ""}));
  const Conf& c = conf();
  EXPECT_EQ(c.seed, 16u);
  EXPECT_EQ(listOf(c.seeds), (std::vector<std::string>{"1", "0x10"}));
  EXPECT_EQ(c.chaos, 7u);
  EXPECT_EQ(listOf(c.chaosList), (std::vector<std::string>{"7"}));
  EXPECT_STREQ(c.seedFile.cstr(), "sf");
  EXPECT_STREQ(c.chaosFile.cstr(), "cf");
  EXPECT_STREQ(c.method.cstr(), "AMS");  // lower-cased later, by appInitEnv
  EXPECT_STREQ(c.inFile.cstr(), "in");
  EXPECT_STREQ(c.outFile.cstr(), "out");
  EXPECT_TRUE(c.scanChaos);
  EXPECT_EQ(c.conflictsLimit, 5);
  EXPECT_TRUE(c.hexKey);
  EXPECT_TRUE(c.reverse);
  EXPECT_TRUE(c.apply);
  EXPECT_EQ(c.rounds, 3);
  EXPECT_STREQ(c.nextSeedFile.cstr(), "nsf");
  EXPECT_TRUE(c.verify);
  // -v stores a log level of -1.
  EXPECT_EQ(c.logLevel, -1);
  EXPECT_FALSE(c.infoShown);
  // Each non-option is followed by a newline, so the empty argument adds an empty line.
  EXPECT_STREQ(c.nonOptions.cstr(), "word\n\n");
  EXPECT_EQ(log(), "");
}

TEST_F(ConfTest, LongOptionsFillEveryField) {
  // "--seed -1" shows that a negative text converts modulo 2^32 and gives 4294967295. --quiet
  // stores log level 3.
  EXPECT_TRUE(parse({"--seed", "-1", "--chaos", "4294967296", "--seed-file", "a", "--chaos-file",
                     "b", "--method", "smash4", "--in", "i", "--out", "o", "--scan-chaos",
                     "--conflicts-limit", "9", "--hex-key", "--reverse", "--apply", "--rounds",
                     "12", "--next-seed-file", "n", "--quiet"}));
  const Conf& c = conf();
  EXPECT_EQ(c.seed, 4294967295u);
  EXPECT_EQ(c.chaos, 0u);  // wraps modulo 2^32
  EXPECT_STREQ(c.seedFile.cstr(), "a");
  EXPECT_STREQ(c.chaosFile.cstr(), "b");
  EXPECT_STREQ(c.method.cstr(), "smash4");
  EXPECT_STREQ(c.inFile.cstr(), "i");
  EXPECT_STREQ(c.outFile.cstr(), "o");
  EXPECT_TRUE(c.scanChaos && c.hexKey && c.reverse && c.apply);
  EXPECT_EQ(c.conflictsLimit, 9);
  EXPECT_EQ(c.rounds, 12);
  EXPECT_STREQ(c.nextSeedFile.cstr(), "n");
  EXPECT_EQ(c.logLevel, 3);
}

TEST_F(ConfTest, RepeatedOptions) {
  // Seeds and chaos values accumulate (also texts that fail to convert); other
  // values and -v/-q keep the last one.
  EXPECT_FALSE(parse({"-s", "1", "-s", "bad", "-c", "2", "-c", "3", "-m", "a", "-m", "b", "-q",
                      "-v", "--hk", "--hk"}));
  const Conf& c = conf();
  EXPECT_EQ(c.seed, 1u);
  EXPECT_EQ(listOf(c.seeds), (std::vector<std::string>{"1", "bad"}));
  EXPECT_EQ(listOf(c.chaosList), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(c.chaos, 3u);
  EXPECT_STREQ(c.method.cstr(), "b");
  EXPECT_EQ(c.logLevel, -1);
}

TEST_F(ConfTest, WrongValuesAreNotStored) {
  // The rejected "0" and "-4" leave the earlier 7 and 4 in place.
  EXPECT_FALSE(parse({"-r", "7", "-r", "0", "--cl", "4", "--cl", "-4"}));
  EXPECT_EQ(conf().rounds, 7);
  EXPECT_EQ(conf().conflictsLimit, 4);
}

TEST_F(ConfTest, NonOptionModeAndValuesThatLookLikeOptions) {
  // "-v" is consumed as the value of -m, so the log level stays 0. After "--", "-h" and "--hk" are
  // plain words, so no help is shown and hexKey stays false.
  EXPECT_TRUE(parse({"-m", "-v", "x", "--", "-h", "--hk", ""}));
  EXPECT_STREQ(conf().method.cstr(), "-v");
  EXPECT_EQ(conf().logLevel, 0);
  EXPECT_FALSE(conf().infoShown);
  EXPECT_FALSE(conf().hexKey);
  EXPECT_STREQ(conf().nonOptions.cstr(), "x\n-h\n--hk\n\n");
}

TEST_F(ConfTest, ArgsTextShowsEveryArgumentQuotedForDisplay) {
  // The failing -x still lands in argsText. Each argument is preceded by a space, with one
  // trailing space at the end. Arguments that are empty or contain a space or an apostrophe are
  // put in double quotes.
  EXPECT_FALSE(parse({"-i", "my file", "", "-x", "it's"}));
  EXPECT_STREQ(conf().argsText.cstr(), " -i \"my file\" \"\" -x \"it's\" ");
}

TEST_F(ConfTest, HelpAndVersionArePrintedWhileParsing) {
  ::testing::internal::CaptureStdout();
  // -V and --version each print the version block while parsing, so it appears twice. The unknown
  // -x still makes the result false.
  EXPECT_FALSE(parse({"-V", "-x", "--version"}));
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string version =
      "\nApp Info: quib ( Hash, Bofty )\nVersion : z250919\n"
      "Copyright (c) 2025-2026 quib developers\n\n";
  EXPECT_EQ(out, version + version);
  EXPECT_TRUE(conf().infoShown);
  EXPECT_FALSE(conf().infoWriteFailed);

  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(parse({"--help"}));
  const std::string help = ::testing::internal::GetCapturedStdout();
  // Help begins with the same version block and then the method list.
  EXPECT_EQ(help.substr(0, version.size()), version);
  EXPECT_NE(help.find("\n      sma, ams, smash, shams,\n      sma4, ams4, smash4, shams4.\n"),
            std::string::npos);
  EXPECT_NE(help.find("default interval [1000..INT16_MAX]."), std::string::npos);
}

TEST_F(ConfTest, HelpThatCannotBeWrittenIsRemembered) {
  // stdout is flushed before fd 1 is pointed at /dev/full, so earlier buffered output is not lost
  // into a file that rejects every write.
  std::fflush(stdout);
  const int saved = dup(1);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  dup2(full, 1);
  close(full);
  const bool ok = parse({"-h"});
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  // Resets the error flag of stdout so the failed write does not affect later tests that capture
  // output.
  std::clearerr(stdout);
  // No message while parsing: the frame reports it when it takes the outcome.
  EXPECT_TRUE(ok);
  EXPECT_TRUE(conf().infoShown);
  EXPECT_TRUE(conf().infoWriteFailed);
  EXPECT_EQ(log(), "");
}

TEST_F(ConfTest, ParsingNeedsALiveRecord) {
  // With no current record, both parse and appInitEnv fail. The pointer is set back so later tests
  // and teardown still find a record.
  Vars::_pConf = nullptr;
  EXPECT_FALSE(parse({"-a"}));
  EXPECT_FALSE(appInitEnv());
  Vars::_pConf = &conf();
}

TEST_F(ConfTest, InitEnvDefaultsAndLowerCases) {
  // apply is set so that exactly one action is chosen. The unset rounds then default to 1 and the
  // empty method defaults to "sma".
  conf().apply = true;
  EXPECT_TRUE(appInitEnv());
  EXPECT_EQ(conf().rounds, 1);
  EXPECT_STREQ(conf().method.cstr(), "sma");

  // An explicit rounds value of 4 is kept and the method is lower-cased.
  conf().method.setCstr("SMASH1");
  conf().rounds = 4;
  EXPECT_TRUE(appInitEnv());
  EXPECT_STREQ(conf().method.cstr(), "smash1");
  EXPECT_EQ(conf().rounds, 4);
  EXPECT_EQ(log(), "");
}

TEST_F(ConfTest, InitEnvWantsExactlyOneAction) {
  struct {
    bool sc, hk, a, ok;
  } const cases[] = {{false, false, false, false}, {true, false, false, true},
                     {false, true, false, true},   {false, false, true, true},
                     {true, true, false, false},   {false, true, true, false},
                     {true, true, true, false}};
  for (const auto& c : cases) {
    // SetUp runs again so the log holds only this row's lines. All three flags are rewritten on
    // every row.
    SetUp();
    conf().scanChaos = c.sc;
    conf().hexKey = c.hk;
    conf().apply = c.a;
    EXPECT_EQ(appInitEnv(), c.ok);
    EXPECT_EQ(log(), c.ok ? "" : "!! quib | Exactly one action is expected.\n");
  }
}

TEST_F(ConfTest, InitEnvReadsSeedAndChaosFiles) {
  // Tokens are split on spaces, '|', CR, LF and tab, and both 0x and 0X are read as hex. File
  // values come after the command-line ones and the last value wins. For chaos, 99999999999 minus
  // 23 times 4294967296 gives 1215752191.
  ASSERT_TRUE(dir_.write("seeds", "1 | 0x2A\r\n\t3|"));
  ASSERT_TRUE(dir_.write("chaos", "\n0X10\n\n99999999999\n"));
  ASSERT_TRUE(parse({"-s", "5", "-c", "6", "--sf", dir_.file("seeds"), "--cf", dir_.file("chaos"),
                     "--sc"}));
  EXPECT_TRUE(appInitEnv());
  EXPECT_EQ(conf().seed, 3u);
  EXPECT_EQ(listOf(conf().seeds), (std::vector<std::string>{"5", "1", "0x2A", "3"}));
  EXPECT_EQ(conf().chaos, 1215752191u);
  EXPECT_EQ(listOf(conf().chaosList), (std::vector<std::string>{"6", "0X10", "99999999999"}));
  EXPECT_EQ(log(), "");
}

TEST_F(ConfTest, InitEnvVerboseShowsEachValue) {
  ASSERT_TRUE(dir_.write("seeds", "42 x"));
  ASSERT_TRUE(dir_.write("chaos", "0x10"));
  ASSERT_TRUE(parse({"--sf", dir_.file("seeds"), "--cf", dir_.file("chaos"), "--hk", "-v"}));
  // Passes the -1 level that -v stored on to the logger, so the "~_" lines are written. Parsing
  // alone only stores the level.
  logConfPassLevel(conf().logLevel);
  // A token that is no number is named and fails the run after all tokens were
  // read; the seed stays at the last good value.
  EXPECT_FALSE(appInitEnv());
  EXPECT_EQ(log(),
            "~_ quib | 0x0000002A Seed\n!! quib | Wrong seed file '" + dir_.file("seeds") +
                "': 'x' is no number\n~_ quib | 0x0000002A Seed\n~_ quib | 0x00000010 Chaos\n");
  EXPECT_EQ(listOf(conf().seeds), (std::vector<std::string>{"42", "x"}));
}

TEST_F(ConfTest, InitEnvEmptyFilesAddNothing) {
  ASSERT_TRUE(dir_.write("seeds", ""));
  // A file that holds only separators adds no values and is not an error.
  ASSERT_TRUE(dir_.write("chaos", " |\r\n\t"));
  ASSERT_TRUE(parse({"--sf", dir_.file("seeds"), "--cf", dir_.file("chaos"), "-a"}));
  EXPECT_TRUE(appInitEnv());
  EXPECT_EQ(conf().seeds.count(), 0);
  EXPECT_EQ(conf().chaosList.count(), 0);
}

TEST_F(ConfTest, InitEnvRejectsMissingFilesAndZeroBytes) {
  // The string is built with an explicit length of 4 so the zero byte is kept in the file.
  ASSERT_TRUE(dir_.write("zero", std::string("1\0 2", 4)));
  ASSERT_TRUE(dir_.write("good", "7"));
  struct {
    std::string seedFile, chaosFile, log;
  } const cases[] = {
      {dir_.file("missing"), "", "!! quib | Wrong seed file '" + dir_.file("missing") + "'\n"},
      {"", dir_.file("missing"), "!! quib | Wrong chaos file '" + dir_.file("missing") + "'\n"},
      // The key would silently end at the zero byte.
      {dir_.file("zero"), "", "!! quib | Wrong seed file '" + dir_.file("zero") + "'\n"},
      {dir_.file("good"), dir_.file("zero"),
       "!! quib | Wrong chaos file '" + dir_.file("zero") + "'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    SetUp();
    // appInitEnv works on this local record, not on vars_. That is why the static pointers are set
    // back to vars_ after the loop.
    Vars vars;  // a fresh record for each case
    vars.conf.seedFile.setCstr(c.seedFile.c_str());
    vars.conf.chaosFile.setCstr(c.chaosFile.c_str());
    // Two actions as well: a file failure ends the check before the action count.
    vars.conf.apply = vars.conf.hexKey = true;
    EXPECT_FALSE(appInitEnv());
    EXPECT_EQ(log(), c.log);
    // No chaos values are kept in any case, even when the seed file reads well.
    EXPECT_EQ(vars.conf.chaosList.count(), 0);
  }
  Vars::_pVars = &vars_;
  Vars::_pConf = &vars_.conf;
}

TEST_F(ConfTest, EnvironmentOptionsString) {
  // An empty string is accepted. "-qa" is split into -q and -a.
  EXPECT_TRUE(appInitArgsFromEnvStr(CxStr1p(""), nullptr));
  EXPECT_TRUE(appInitArgsFromEnvStr(CxStr1p(" -s 5 -qa "), nullptr));
  EXPECT_EQ(conf().seed, 5u);
  EXPECT_TRUE(conf().apply);
  // Unlike parse, this path also hands the -q level of 3 to the logger.
  EXPECT_EQ(logGetPassLevel(), 3);
  // Resets the level to 0 so the error lines are written. A failure logs the option error and then
  // a summary line.
  logConfPassLevel(0);
  conf().logLevel = 0;
  EXPECT_FALSE(appInitArgsFromEnvStr(CxStr1p("--bogus"), nullptr));
  EXPECT_EQ(log(),
            "!! quib | Wrong option arg '--bogus', try --help\n"
            "!! quib | Wrong environment variable options\n");
}

TEST(AppTexts, NameVersionCopyright) {
  EXPECT_STREQ(cstrAppName(), "quib ( Hash, Bofty )");
  EXPECT_STREQ(cstrAppVers(), "z250919");
  EXPECT_STREQ(cstrAppCprt(), "Copyright (c) 2025-2026 quib developers");
}

}  // namespace
