// Conf: the run's configuration, filled from the command line by args2Conf and
// completed by appInitEnv before the action runs. The help and version texts.
#pragma once

#include <cstdint>

#include "core/containers.h"
#include "core/cxstr.h"

// Seed and chaos files are read whole; a larger one is refused rather than
// filling memory (a chaos key of 16 MiB is over a million values).
inline constexpr long long kNumberFileBytesMax = 16LL << 20;

// Every field starts zero or empty. The actions read it through Vars::_pConf.
struct Conf {
  bool infoShown = false;    // -h / -V printed their text; no action runs
  int32_t logLevel = 0;      // pass level installed after parsing: -1 (-v), 3 (-q)
  CxStr1p argsText;          // every argument, quoted for display, each followed by a space
  CxStr1p nonOptions;        // arguments that are no option, each followed by "\n"
  uint32_t seed = 0;         // last seed converted (-s, seed file)
  uint32_t chaos = 0;        // last chaos value converted (-c, chaos file)
  int32_t rounds = 0;        // -r, 1..INT32_MAX; appInitEnv raises 0 to 1
  bool scanChaos = false;    // --sc: action scan-chaos
  int64_t conflictsLimit = 0;  // --cl, 0..INT32_MAX
  bool hexKey = false;       // --hk: action hex-key
  bool reverse = false;      // --rev: byte order per item reversed (hex-key)
  bool apply = false;        // -a: action apply
  bool verify = false;       // --verify: extra checks in apply
  CxStr1p seedFile;          // --sf
  CxStr1p chaosFile;         // --cf
  Vect1p_Vobj<CxStr1p> seeds;      // -s texts in order, then the seed file's tokens
  Vect1p_Vobj<CxStr1p> chaosList;  // -c texts in order, then the chaos file's tokens
  CxStr1p nextSeedFile;      // --nsf
  CxStr1p method;            // -m; "sma" when empty, lower-cased by appInitEnv
  Vect1p_Vobj<CxStr1p> argFiles;  // argument files read ("-@"), as named
  CxStr1p inFile;            // -i
  CxStr1p outFile;           // -o
  // Help or version text could not be written (full disk, closed pipe): appMain
  // then fails the run instead of reporting the shown text as success.
  bool infoWriteFailed = false;
};

// Parses the argument text (one argument per line) into the live Conf. Logs
// each wrong option or value, never stops early; true when no argument failed.
bool args2Conf(const CxStr1p& argsText);

// Loads the seed and chaos files, checks that exactly one action was chosen and
// fixes the method name. Runs after a successful parse unless infoShown.
bool appInitEnv();

// Help and version texts on standard output; false when a write failed.
bool echoHelp();
bool echoAbout();

const char* cstrAppName();  // "quib ( Hash, Bofty )"
const char* cstrAppVers();  // "z250919"
const char* cstrAppCprt();  // the copyright line
