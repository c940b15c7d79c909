/*
 * Turns the argument text into Conf and checks it before an action runs. args2Conf walks one
 * argument per line and sets flags at once. It keeps a value option pending until the next line
 * supplies its value, and after "--" it sends every line to nonOptions. appInitEnv runs on the
 * parsed Conf: it loads seed and chaos files into the same fields the -s and -c options fill, sets
 * the defaults and requires exactly one action. Help and version texts are written here too,
 * already while parsing.
 */
#include "app/conf.h"

#include <cstring>

#include "app/app.h"
#include "app/args.h"
#include "app/log.h"
#include "core/conv.h"
#include "core/fileio.h"
#include "core/strutil.h"
#include "platform/startup.h"

namespace {

// Each constant holds the alternative spellings of one option separated by '|', matched through
// strIsEqAlt.
const char kOptSeed[] = "-s|--seed";
const char kOptChaos[] = "-c|--chaos";
const char kOptSeedFile[] = "--sf|--seed-file";
const char kOptChaosFile[] = "--cf|--chaos-file";
const char kOptMethod[] = "-m|--method";
const char kOptIn[] = "-i|--in";
const char kOptOut[] = "-o|--out";
const char kOptScanChaos[] = "--sc|--scan-chaos";
const char kOptConflictsLimit[] = "--cl|--conflicts-limit";
const char kOptHexKey[] = "--hk|--hex-key";
const char kOptReverse[] = "--rev|--reverse";
const char kOptApply[] = "-a|--apply";
const char kOptRounds[] = "-r|--rounds";
const char kOptNextSeedFile[] = "--nsf|--next-seed-file";
const char kOptVerify[] = "--verify";
const char kOptNonOptions[] = "--";
const char kOptVerbose[] = "-v|--verbose";
const char kOptQuiet[] = "-q|--quiet";
const char kOptHelp[] = "-h|--help";
const char kOptVersion[] = "-V|--version";

const long long kInt32Max = 2147483647LL;

// Options that take the next argument as their value, in matching order.
const char* const kValueOptions[] = {kOptSeed,           kOptChaos, kOptSeedFile, kOptChaosFile,
                                     kOptMethod,         kOptIn,    kOptOut,      kOptConflictsLimit,
                                     kOptRounds,         kOptNextSeedFile};

bool isValueOption(const CxStr1p& arg) {
  // "--" is not in this list; args2Conf checks it on its own.
  for (const char* alts : kValueOptions)
    if (strIsEqAlt(arg, alts)) return true;
  return false;
}

// A number option value within [lo, hi]; logs the wrong value with the option
// as the user wrote it.
bool takeBounded(long long& out, const CxStr1p& value, const CxStr1p& opt, long long lo,
                 long long hi) {
  long long v = 0;
  // A value that does not convert or falls outside the range leaves out unchanged; for example "-r
  // 0" fails because rounds start at 1.
  if (intFromStrSet(v, value, false, false) && v >= lo && v <= hi) {
    out = v;
    return true;
  }
  logPrint(2, "wrong value '%s' for arg '%s'", value.cstr(), opt.cstr());
  return false;
}

bool takeValue(Conf& conf, const CxStr1p& opt, const CxStr1p& value) {
  // -s and -c share one path: the last valid number becomes the single value, while every value
  // text, valid or not, is appended to the list.
  if (strIsEqAlt(opt, kOptSeed) || strIsEqAlt(opt, kOptChaos)) {
    const bool isSeed = strIsEqAlt(opt, kOptSeed);
    unsigned v = 0;
    const bool ok = toU32(v, value);
    if (ok) (isSeed ? conf.seed : conf.chaos) = v;
    const bool added = (isSeed ? conf.seeds : conf.chaosList).addObj(value);
    return ok && added;
  }
  // A path option given more than once keeps the last path.
  if (strIsEqAlt(opt, kOptSeedFile)) return conf.seedFile.setObj(value);
  if (strIsEqAlt(opt, kOptChaosFile)) return conf.chaosFile.setObj(value);
  if (strIsEqAlt(opt, kOptMethod)) return conf.method.setObj(value);
  if (strIsEqAlt(opt, kOptIn)) return conf.inFile.setObj(value);
  if (strIsEqAlt(opt, kOptOut)) return conf.outFile.setObj(value);
  if (strIsEqAlt(opt, kOptNextSeedFile)) return conf.nextSeedFile.setObj(value);
  if (strIsEqAlt(opt, kOptConflictsLimit)) {
    long long v = 0;
    if (!takeBounded(v, value, opt, 0, kInt32Max)) return false;
    conf.conflictsLimit = v;
    return true;
  }
  if (strIsEqAlt(opt, kOptRounds)) {
    long long v = 0;
    if (!takeBounded(v, value, opt, 1, kInt32Max)) return false;
    // The bound keeps the value within int32_t, so the cast cannot change it.
    conf.rounds = static_cast<int32_t>(v);
    return true;
  }
  // Each name in kValueOptions has a branch above, so callers going through isValueOption do not
  // get here.
  return false;
}

// Flags and immediate options; false when `arg` is none of them.
bool takeFlag(Conf& conf, const CxStr1p& arg) {
  if (strIsEqAlt(arg, kOptScanChaos)) {
    conf.scanChaos = true;
  } else if (strIsEqAlt(arg, kOptHexKey)) {
    conf.hexKey = true;
  } else if (strIsEqAlt(arg, kOptReverse)) {
    conf.reverse = true;
  } else if (strIsEqAlt(arg, kOptApply)) {
    conf.apply = true;
  } else if (strIsEqAlt(arg, kOptVerify)) {
    conf.verify = true;
  } else if (strIsEqAlt(arg, kOptVerbose)) {
    // -v and -q write the same field, so the later one wins.
    conf.logLevel = -1;
  } else if (strIsEqAlt(arg, kOptQuiet)) {
    conf.logLevel = 3;
  } else if (strIsEqAlt(arg, kOptHelp) || strIsEqAlt(arg, kOptVersion)) {
    // Printed at once, so the text comes before any error of a later argument.
    conf.infoShown = true;
    const bool written = strIsEqAlt(arg, kOptHelp) ? echoHelp() : echoAbout();
    if (!written) conf.infoWriteFailed = true;
  } else {
    return false;
  }
  return true;
}

static_assert(kNumberFileBytesMax == 16LL << 20, "the message names the bound");

// Loads a seed or chaos file (`kind` "seed" or "chaos") into `value` and
// `list`. A file that cannot be read, holds a zero byte (the tokenizer would
// stop at it and silently shorten the key) or passes the size bound is
// rejected. A leading UTF-8 byte-order mark is skipped. A token that is no
// number is named (the first one) and makes the result false after all
// tokens were taken.
bool loadNumberFile(const CxStr1p& path, uint32_t& value, Vect1p_Vobj<CxStr1p>& list,
                    const char* kind, const char* verboseFmt, bool& fileOk) {
  CxStr1p content;
  // One byte more than the bound tells a file that passes it.
  fileOk = strFileLoadFd(path, content, nullptr, kNumberFileBytesMax + 1);
  if (fileOk && content.length > kNumberFileBytesMax) {
    logPrint(2, "Wrong %s file '%s': larger than 16 MiB", kind, path.cstr());
    fileOk = false;
    return false;
  }
  // An empty file passes this check and yields no tokens.
  fileOk = fileOk && (content.length <= 0 ||
                      std::memchr(content.data, 0, static_cast<size_t>(content.length)) == nullptr);
  if (!fileOk) {
    logPrint(2, "Wrong %s file '%s'", kind, path.cstr());
    return false;
  }
  strDelStartBom(content);
  bool ok = true;
  const CxStr1p noDelims;
  CxStr1p tok;
  long long pos = 0;
  // Each numeric token overwrites value, so the last number wins, and every token text is appended
  // to list. Example: "5 x 7" leaves value 7 and three list entries, and logs one error naming
  // 'x'.
  while (strToken(tok, pos, content, noDelims, nullptr)) {
    unsigned v = 0;
    if (toU32(v, tok)) {
      value = v;
    } else {
      if (ok) logPrint(2, "Wrong %s file '%s': '%s' is no number", kind, path.cstr(), tok.cstr());
      ok = false;
    }
    if (!list.addObj(tok)) ok = false;
    // After a non-numeric token the verbose line shows the value held from before it.
    if (logGetPassLevel() < 0) logPrint(-1, verboseFmt, value);
  }
  return ok;
}

}  // namespace

const char* cstrAppName() { return "quib ( Hash, Bofty )"; }
const char* cstrAppVers() { return "z250919"; }
const char* cstrAppCprt() { return "Copyright (c) 2025-2026 quib developers"; }

bool args2Conf(const CxStr1p& argsText) {
  Conf* conf = Vars::_pConf;
  if (conf == nullptr) return false;
  bool ok = true;
  CxStr1p pending;  // option waiting for its value, or "--" in non-option mode
  CxStr1p line;
  long long pos = 0;
  while (strTokenOneNL(line, pos, argsText)) {
    // Every argument is first added to the display text argsText, whatever it turns out to be.
    if (!argListAdd(conf->argsText, line, 0)) ok = false;
    // Once "--" is pending it stays for the rest of the text, so no later line is taken as an
    // option.
    if (pending == kOptNonOptions) {
      if (!strAddNL(conf->nonOptions, line)) ok = false;
      continue;
    }
    if (!pending.isEmpty()) {
      if (!takeValue(*conf, pending, line)) ok = false;
      pending.setCstr("");
      continue;
    }
    // A value option takes the next line as its value even when it starts with '-', so "-o -x"
    // sets the output to "-x".
    if (isValueOption(line) || line == kOptNonOptions) {
      pending.setObj(line);
    } else if (takeFlag(*conf, line)) {
      // done
    } else if (strHasStart(line, '-')) {
      logPrint(2, "Wrong option arg '%s', try --help", line.cstr());
      ok = false;
    } else if (!strAddNL(conf->nonOptions, line)) {
      ok = false;
    }
  }
  // A trailing "--" is accepted; a value option with no value behind it fails.
  if (!pending.isEmpty() && pending != kOptNonOptions) {
    logPrint(2, "Unfinished arg '%s'", pending.cstr());
    ok = false;
  }
  return ok;
}

bool appInitEnv() {
  Conf* conf = Vars::_pConf;
  if (conf == nullptr) return false;
  // A rounds value never set (zero or below) becomes 1; a parsed -r is already at least 1.
  if (conf->rounds <= 0) conf->rounds = 1;
  bool ok = true;
  bool fileOk = true;
  // The seed file fills the same seed and seeds as -s, so the file's last number overrides a -s
  // value and its tokens follow the -s texts in the list.
  if (!conf->seedFile.isEmpty()) {
    if (!loadNumberFile(conf->seedFile, conf->seed, conf->seeds, "seed", "0x%08X Seed", fileOk))
      ok = false;
    // An unreadable or rejected file stops at once, while a non-numeric token only marks the
    // result false and lets the checks below still run.
    if (!fileOk) return false;
  }
  if (!conf->chaosFile.isEmpty()) {
    if (!loadNumberFile(conf->chaosFile, conf->chaos, conf->chaosList, "chaos", "0x%08X Chaos",
                        fileOk))
      ok = false;
    if (!fileOk) return false;
  }
  // Example: --hk together with -a counts 2 and fails, and no action counts 0 and fails.
  const int actions = int(conf->hexKey) + int(conf->scanChaos) + int(conf->apply);
  if (actions != 1) {
    logPrint(2, "Exactly one action is expected.");
    return false;
  }
  // An empty method becomes "sma", and lower-casing lets "SMA" match the same method.
  if (conf->method.isEmpty() && !conf->method.setCstr("sma")) ok = false;
  strToLowerSet(conf->method);
  return ok;
}

bool echoAbout() {
  bool ok = echos();
  ok &= echos("App Info: ", cstrAppName());
  ok &= echos("Version : ", cstrAppVers());
  ok &= echos(cstrAppCprt());
  ok &= echos();
  return ok;
}

bool echoHelp() {
  static const char* const kBlocks[] = {
      "",
      "-s|--seed uint32\n  Init with Seed.",
      "-c|--chaos uint32\n  Chaos constant.\n  For longer keys: use a file or use this several times.",
      "--sf|--seed-file file\n  Init with seed from the file.",
      "--cf|--chaos-file file\n  Chaos constant is read from the file.\n"
      "  For longer keys: use several uint32 numbers.",
      "-m|--method str\n  Method:\n      sma, ams, smash, shams,\n      sma4, ams4, smash4, shams4.\n"
      "      '4x' variants trade speed for chaos.",
      "",
      "-i|--in file\n  Input file.",
      "-o|--out file\n  Output file.",
      "",
      "--sc|--scan-chaos\n  Compute chaos & conflicts using lines from file.",
      "--cl|--conflicts-limit uint\n  Show values with number of conflicts <= limit.\n"
      "  Bounds: [0..INT32_MAX].",
      "",
      "--hk|--hex-key\n  Convert input to hex. Useful for a long Chaos key.",
      "--rev|--reverse\n  Reverses the order the of bytes per item.",
      "",
      "-a|--apply\n  Apply seed & chaos to binary data.",
      "-r|--rounds uint\n  Apply number of rounds, [default] 1.\n  Bounds: [1..INT32_MAX].",
      "--nsf|--next-seed-file file\n  Next seed value can be used when files are joined.",
      "--verify\n  Extra verifications steps. Only for debugging.",
      "",
      "--\n  Non-options from now on.",
      "-@ file\n  Read arguments from file.",
      "-v|--verbose\n  Verbose messages.",
      "-q|--quiet\n  Supress messages.",
      "-h|--help\n  Show this help.",
      "-V|--version\n  Show version.",
      "",
      "One-dash options are expanded: '-ab' becomes '-a' '-b'.",
      "",
      "Special file names:\n  /dev/stdin, /dev/stdout, /dev/stderr, /dev/null.",
      "",
      "Actions: scan-chaos, hex-key, apply.\n  Exactly one action is expected.",
      "Scan-chaos action:\n  - Uses Chaos values in default interval [1000..INT16_MAX].\n"
      "  - Uses Specified Seed OR each Seed from the specified Seed List.",
      "Hex-key action:\n  - Convert the data to hex.\n  - Tries to avoid several zero bytes.\n"
      "  - Useful to generate a long Chaos key in a file.",
      "Apply action:\n  - Uses Seed and Chaos OR Seed and Chaos Array.\n  - Unspecified seed is zero.",
      "",
  };
  bool ok = echoAbout();
  ok &= echos();
  ok &= echof("Usage: %s [options]", fsExeName().cstr());
  // An empty block writes a blank line; every write is attempted, and ok turns false when any of
  // them failed.
  for (const char* block : kBlocks) ok &= block[0] ? echos(block) : echos();
  return ok;
}
