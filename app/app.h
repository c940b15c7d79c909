// The run's spine: start-up steps, the run record Vars, argument parsing into
// Conf, the outcome adaptation and the run summary line.
#pragma once

#include <cstdint>

#include "app/conf.h"
#include "core/cxstr.h"

// The process-wide run record. One lives in appMain for the whole run; the
// constructor publishes it through _pVars/_pConf, the destructor clears both
// pointers before conf is destroyed. The three flags belong to the contract
// with the action side; no action of this program sets them.
struct Vars {
  int32_t retCode = 0;           // result code shown in the summary; 2 after a failed run
  bool retCodeKeepZero = false;  // a failed run leaves retCode at 0
  bool summaryOff = false;       // appDoneLogSummary logs nothing
  bool runFailed = false;        // the run fails whatever the action returned
  Conf conf;

  static Vars* _pVars;  // the live record, null outside a run
  static Conf* _pConf;  // &_pVars->conf, null outside a run

  Vars() noexcept;
  ~Vars();
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
};

// The whole run; true on success. main turns it into exit code 0 or 2.
// Defined next to main because it calls the action driver.
bool appMain(int argc, const char* const* argv);

// Start-up steps, all run in order; each failure records its label.
bool initAppUsual();
bool initAppUsualFork();  // initAppUsual, then initRunFork ("init run process")
bool initRunFork();       // the process-runner step: nothing to prepare here
int initAppErrCount();    // labels recorded, at most 10
const char* const* initAppErrVector();

// Outcome rules; "errors" is the log's count of level-2 lines.
bool appDoneAdaptReturn(bool ok);       // ok && !runFailed && no errors && retCode 0; else retCode 2
bool appDoneAdaptOkByPrevErr(bool ok);  // ok && !runFailed && no errors
bool appDoneAdaptOkByRetCode(bool ok);  // ok && retCode == 0
bool appDoneAdaptRetCodeByOk(bool ok);  // sets retCode 2 when !ok; returns ok

// Builds the argument text from argv (skipping argv[0]), parses it into Conf,
// installs the pass level and logs the verbose "exe & args" line. Logs
// "Wrong app arguments" and fails when building or parsing failed.
bool appInitArgsFromMain(int argc, const char* const* argv, const char* flags);
// The same for an options string such as an environment variable's value;
// an empty text succeeds. Logs "Wrong environment variable options".
bool appInitArgsFromEnvStr(const CxStr1p& options, const char* flags);

// The run summary line; returns ok unchanged. Nothing when summaryOff is set.
bool appDoneLogSummary(bool ok, int okLevel, int failLevel, const CxStr1p& text1,
                       const CxStr1p& text2);
// The summary of an external command's run; true when it counts as success.
bool appDoneCmdRunSummary(int retCode, long long elapsedNs, const CxStr1p& command,
                          bool useRetCode, int usingRetCode);
