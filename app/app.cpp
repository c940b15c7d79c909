/*
 * Carries a run from start to end. The Vars constructor publishes the run record and its Conf
 * through two static pointers, and every function here reads them. The init steps run in a fixed
 * order, and each failure records its label in a bounded, null-terminated list. Argument text is
 * built and parsed into that Conf. The outcome helpers then combine the action's result with the
 * run flags, the return code and the log's level-2 count before the summary line is written.
 */
#include "app/app.h"

#include "app/args.h"
#include "app/elapsed.h"
#include "app/log.h"
#include "platform/startup.h"

Vars* Vars::_pVars = nullptr;
Conf* Vars::_pConf = nullptr;

Vars::Vars() noexcept {
  _pVars = this;
  _pConf = &conf;
}

Vars::~Vars() {
  _pVars = nullptr;
  _pConf = nullptr;
}

namespace {

constexpr int kInitErrMax = 10;
// The slot past kInitErrMax is never filled, so the vector still ends in a null entry when ten
// labels are recorded.
const char* gInitErrVector[kInitErrMax + 1] = {};  // null-terminated
int gInitErrCount = 0;

// Records the label of a failed step; true when the step succeeded.
bool initStep(bool ok, const char* label) {
  // A failure past the tenth still makes the step false, but its label is dropped.
  if (!ok && gInitErrCount < kInitErrMax) gInitErrVector[gInitErrCount++] = label;
  return ok;
}

long long errorsCounted() { return logGetCount(2); }

}  // namespace

bool initAppUsual() {
  gInitErrCount = 0;
  // Clearing every slot keeps labels from an earlier call from showing behind a shorter new list.
  for (const char*& label : gInitErrVector) label = nullptr;
  bool ok = true;
  // Every step runs even after an earlier one failed, because &= always evaluates its right side;
  // the result is false when any step failed.
  ok &= initStep(timeAppInitBootRef(0), "init time ref");
  // First of all: a closed standard descriptor must not be handed to a file.
  ok &= initStep(fsInitStdFdHold(), "init hold closed fd std");
  ok &= initStep(fsInitOrigCwd(nullptr), "init orig cwd");
  ok &= initStep(fsInitExePath(), "init exe path");
  ok &= initStep(fsInitStdFdSave(), "init save fd std");
  ok &= initStep(fsInitStd012Binary(), "init std binary mode");
  ok &= initStep(fsInitStd12BufferedLine(), "init std buffered mode");
  ok &= initStep(fsInitSigPipeIgnore(), "init sig pipe ignore");
  return ok;
}

bool initRunFork() { return true; }

bool initAppUsualFork() {
  bool ok = initAppUsual();
  ok &= initStep(initRunFork(), "init run process");
  return ok;
}

int initAppErrCount() { return gInitErrCount; }

const char* const* initAppErrVector() { return gInitErrVector; }

bool appDoneAdaptOkByPrevErr(bool ok) {
  const Vars* v = Vars::_pVars;
  // A missing record counts as no run failure; the error count is the level-2 lines logged so far.
  return ok && !(v && v->runFailed) && errorsCounted() == 0;
}

bool appDoneAdaptOkByRetCode(bool ok) {
  const Vars* v = Vars::_pVars;
  return ok && !(v && v->retCode != 0);
}

bool appDoneAdaptRetCodeByOk(bool ok) {
  Vars* v = Vars::_pVars;
  // Only a zero retCode is raised to 2, so a code the action set stays, and retCodeKeepZero keeps
  // the zero.
  if (!ok && v && v->retCode == 0 && !v->retCodeKeepZero) v->retCode = 2;
  return ok;
}

bool appDoneAdaptReturn(bool ok) {
  Vars* v = Vars::_pVars;
  // Example: ok true with no errors and retCode 3 returns false and leaves 3; ok true with one
  // logged error turns a retCode of 0 into 2.
  if (appDoneAdaptOkByPrevErr(ok)) return !(v && v->retCode != 0);
  appDoneAdaptRetCodeByOk(false);
  return false;
}

bool appInitArgsFromMain(int argc, const char* const* argv, const char* flags) {
  Conf* conf = Vars::_pConf;
  if (conf == nullptr) return false;
  CxStr1p text;
  // Skip 1 leaves out argv[0]. The argument files read are recorded even when the build failed.
  const bool built = initArgsTextFromMain(text, 1, argc, argv, flags);
  for (const CxStr1p& name : argsFilesRead()) conf->argFiles.addObj(name);
  // Parse even a partly built text, so that every error is reported.
  const bool parsed = args2Conf(text);
  // The parsed log level is installed before the verbose line, so a -v in the arguments already
  // shows it.
  logConfPassLevel(conf->logLevel);
  if (logGetPassLevel() < 0) {
    logPrint(-1, "");
    logPrint(-1, "exe & args: %s%s | cwd: %s", fsExeName().cstr(), conf->argsText.cstr(),
             fsCwd().cstr());
    logPrint(-1, "");
  }
  // This dereferences _pVars, which the constructor sets together with _pConf. An error logged
  // while parsing, such as a wrong option value, also fails here.
  if (built && parsed && !Vars::_pVars->runFailed && errorsCounted() == 0) return true;
  if (!argsBoundHit().isEmpty()) logPrint(2, "%s", argsBoundHit().cstr());
  logPrint(2, "Wrong app arguments");
  return false;
}

bool appInitArgsFromEnvStr(const CxStr1p& options, const char* flags) {
  Conf* conf = Vars::_pConf;
  // An empty string succeeds before the Conf check, so it needs no run record.
  if (options.isEmpty()) return true;
  if (conf == nullptr) return false;
  CxStr1p text;
  const bool built = initArgsTextFromList(text, options, flags);
  for (const CxStr1p& name : argsFilesRead()) conf->argFiles.addObj(name);
  const bool parsed = args2Conf(text);
  logConfPassLevel(conf->logLevel);
  if (built && parsed) return true;
  if (!argsBoundHit().isEmpty()) logPrint(2, "%s", argsBoundHit().cstr());
  logPrint(2, "Wrong environment variable options");
  return false;
}

bool appDoneLogSummary(bool ok, int okLevel, int failLevel, const CxStr1p& text1,
                       const CxStr1p& text2) {
  const Vars* v = Vars::_pVars;
  if (v && v->summaryOff) return ok;
  const CxStr1p elapsed = strElapsedBig(0, timeAppNs(), 3);
  // Problems count level-1 and level-2 lines, while the failure message uses the retCode as the
  // error number.
  const long long problems = logGetCount(1) + logGetCount(2);
  const int retCode = v ? v->retCode : 0;
  if (ok) {
    logPrint(okLevel, "");
    logPrint(okLevel, "Done | Time %s |%s ret_code: %i%s", elapsed.cstr(), text1.cstr(), retCode,
             text2.cstr());
  } else {
    logPrint(failLevel, "");
    if (problems != 0)
      logPrint(failLevel, "Errors %lli | Time %s |%s error: %i%s", problems, elapsed.cstr(),
               text1.cstr(), retCode, text2.cstr());
    else
      logPrint(failLevel, "Done | Time %s |%s error: %i%s", elapsed.cstr(), text1.cstr(), retCode,
               text2.cstr());
  }
  return ok;
}

bool appDoneCmdRunSummary(int retCode, long long elapsedNs, const CxStr1p& command,
                          bool useRetCode, int usingRetCode) {
  const CxStr1p elapsed = strElapsedBig(0, elapsedNs, 3);
  // " | Cmd:" and the command joined by one blank (one leading blank of the
  // command dropped).
  CxStr1p cmdText;
  if (!command.isEmpty()) {
    cmdText.setCstr(" | Cmd: ");
    // Example: command " ls -l" gives " | Cmd: ls -l"; reading data[0] relies on the emptiness
    // check above.
    cmdText.addCstr(command.cstr() + (command.data[0] == ' ' ? 1 : 0));
  }
  logPrint(0, "");
  if (logGetPassLevel() < 0) logPrint(-1, "cwd: %s", fsCwd().cstr());
  // With useRetCode, success follows usingRetCode alone and retCode is only shown.
  if (useRetCode) {
    logPrint(0, "Run Time %s | ret_code: %i, using ret_code: %i%s", elapsed.cstr(), retCode,
             usingRetCode, cmdText.cstr());
    return usingRetCode == 0;
  }
  if (retCode != 0) {
    logPrint(2, "Run Time %s | error: %i%s", elapsed.cstr(), retCode, cmdText.cstr());
    return false;
  }
  logPrint(0, "Run Time %s | ret_code: %i%s", elapsed.cstr(), 0, cmdText.cstr());
  return true;
}
