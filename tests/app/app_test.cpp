/*
 * Checks the app's end-of-run bookkeeping against a log kept in memory. It covers a Vars record
 * that publishes itself while alive, and the functions that turn an action's result, the return
 * code and any logged error into a final result and return code. It also covers the summary lines
 * and the start-up steps. The adapt functions take no Vars argument, yet they change v.retCode, so
 * they work through the record the live Vars publishes. Table tests rerun SetUp and build a fresh
 * Vars at each row, so each row is judged on its own log and record.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <string>

#include "app/log.h"
#include "tests/app/app_test_util.h"

namespace {

class AppTest : public apptest::MemLogTest {};

TEST(VarsRecord, PublishesItselfWhileAlive) {
  // Outside any Vars the published pointers are null; the scope below shows they follow one
  // object's lifetime and are cleared when it ends.
  EXPECT_EQ(Vars::_pVars, nullptr);
  {
    Vars v;
    EXPECT_EQ(Vars::_pVars, &v);
    EXPECT_EQ(Vars::_pConf, &v.conf);
    EXPECT_EQ(v.retCode, 0);
    EXPECT_FALSE(v.retCodeKeepZero || v.summaryOff || v.runFailed);
  }
  EXPECT_EQ(Vars::_pVars, nullptr);
  EXPECT_EQ(Vars::_pConf, nullptr);
}

TEST_F(AppTest, AdaptFamily) {
  struct Case {
    bool ok;
    int retCode;
    bool keepZero, runFailed, errorLogged;
    bool adapted;    // appDoneAdaptReturn
    int retCodeAfter;
    bool byPrevErr, byRetCode;
  };
  // Read a row as the inputs ok, retCode, keepZero, runFailed and errorLogged, then the adapted
  // result, the code after it and the two checks. For example, a false result with retCode 0
  // becomes code 2 unless keepZero holds it at 0, while a code already set, like 5, is kept.
  const Case cases[] = {
      {true, 0, false, false, false, true, 0, true, true},
      {false, 0, false, false, false, false, 2, false, false},
      {false, 0, true, false, false, false, 0, false, false},
      {false, 5, false, false, false, false, 5, false, false},
      {true, 0, false, true, false, false, 2, false, true},
      // An action that returned true after an error line still fails.
      {true, 0, false, false, true, false, 2, false, true},
      {true, 3, false, false, false, false, 3, true, false},
  };
  for (const Case& c : cases) {
    // SetUp runs again at each row to configure the log afresh, because whether an error line was
    // logged feeds the result of that row.
    SetUp();
    Vars v;
    v.retCode = c.retCode;
    v.retCodeKeepZero = c.keepZero;
    v.runFailed = c.runFailed;
    // A level-2 line is the error line that makes an action that returned true still fail, as in
    // the sixth row.
    if (c.errorLogged) logPrint(2, "boom");
    EXPECT_EQ(appDoneAdaptOkByPrevErr(c.ok), c.byPrevErr);
    EXPECT_EQ(appDoneAdaptOkByRetCode(c.ok), c.byRetCode);
    EXPECT_EQ(v.retCode, c.retCode);  // the two tests change nothing
    // appDoneAdaptReturn is checked last because it is the call that writes retCode; the two
    // checks before it must see the row's original code.
    EXPECT_EQ(appDoneAdaptReturn(c.ok), c.adapted);
    EXPECT_EQ(v.retCode, c.retCodeAfter);
  }
}

TEST_F(AppTest, AdaptRetCodeByOk) {
  Vars v;
  // A true result leaves retCode at 0; false sets it to 2 and is returned unchanged.
  EXPECT_TRUE(appDoneAdaptRetCodeByOk(true));
  EXPECT_EQ(v.retCode, 0);
  EXPECT_FALSE(appDoneAdaptRetCodeByOk(false));
  EXPECT_EQ(v.retCode, 2);
}

TEST_F(AppTest, SummaryLines) {
  struct Case {
    bool ok;
    int warnings, errors;
    const char* expectedTail;
  };
  // Warnings alone keep Done on a good result. A failed result opens with !!, and with one warning
  // and one error logged it shows Errors 2 in place of Done.
  const Case cases[] = {
      {true, 0, 0, "\n~~ quib | Done | Time "},
      {true, 1, 0, "\n~~ quib | Done | Time "},
      {false, 0, 0, "\n!! quib | Done | Time "},
      {false, 1, 1, "\n!! quib | Errors 2 | Time "},
  };
  for (const Case& c : cases) {
    SetUp();
    Vars v;
    v.retCode = c.ok ? 0 : 2;
    for (int i = 0; i < c.warnings; ++i) logPrint(1, "w");
    for (int i = 0; i < c.errors; ++i) logPrint(2, "e");
    const std::string before = log();
    // The two strings go around the code at the line's end, as the checked tail ' a ret_code: 0 b'
    // shows.
    EXPECT_EQ(appDoneLogSummary(c.ok, 0, 2, CxStr1p(" a"), CxStr1p(" b")), c.ok);
    const std::string line = log().substr(before.size());
    SCOPED_TRACE(line);
    // rfind at position 0 only matches at the start, so this checks the line begins with the
    // expected text.
    EXPECT_EQ(line.rfind(c.expectedTail, 0), 0u);
    const std::string end = c.ok ? " sec | a ret_code: 0 b\n" : " sec | a error: 2 b\n";
    EXPECT_EQ(line.substr(line.size() - end.size()), end);
  }
}

TEST_F(AppTest, SummaryOff) {
  Vars v;
  v.summaryOff = true;
  // With summaryOff the result is still returned, but nothing reaches the log.
  EXPECT_FALSE(appDoneLogSummary(false, 0, 2, CxStr1p(), CxStr1p()));
  EXPECT_EQ(log(), "");
}

TEST_F(AppTest, CommandRunSummary) {
  struct Case {
    int retCode;
    bool useRetCode;
    int usingRetCode;
    const char* command;
    bool result;
    const char* line;
  };
  // The command's leading space is trimmed and Cmd appears only when there is one. With useRetCode
  // the line reports both codes, and the result follows the one in use: code 3 using 0 gives true,
  // code 0 using 1 gives false.
  const Case cases[] = {
      {0, false, 0, "", true, "\n~~ quib | Run Time 1.500 sec | ret_code: 0\n"},
      {3, false, 0, " ls -l", false, "\n!! quib | Run Time 1.500 sec | error: 3 | Cmd: ls -l\n"},
      {3, true, 0, "x", true, "\n~~ quib | Run Time 1.500 sec | ret_code: 3, using ret_code: 0 | Cmd: x\n"},
      {0, true, 1, "", false, "\n~~ quib | Run Time 1.500 sec | ret_code: 0, using ret_code: 1\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    // 1500000000 nanoseconds is printed as Run Time 1.500 sec.
    EXPECT_EQ(appDoneCmdRunSummary(c.retCode, 1500000000LL, CxStr1p(c.command), c.useRetCode,
                                   c.usingRetCode),
              c.result);
    EXPECT_EQ(log(), c.line);
  }
}

TEST(StartUp, StepsRecordNothingWhenAllSucceed) {
  // When every start-up step succeeds, the error count is 0 and the error vector's first entry is
  // null.
  EXPECT_TRUE(initAppUsualFork());
  EXPECT_EQ(initAppErrCount(), 0);
  EXPECT_EQ(initAppErrVector()[0], nullptr);
  EXPECT_TRUE(initRunFork());
}

}  // namespace
