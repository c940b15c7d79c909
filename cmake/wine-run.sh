#!/usr/bin/env bash
# Runs a Windows program under Wine: wine-run.sh PROGRAM [ARGS...]
# Uses a private Wine prefix ($WINEPREFIX, default: build/windows/wine in the
# source tree), created on first use. A persistent Wine server is started
# once and ends by itself 60 s after its last program (wineserver -k ends it
# at once): without it every run holds its pipes open for seconds after the
# program ended. Wine's helper processes start with the server, away from the
# program's standard streams, or they would keep the caller's pipes open.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/../build/windows/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# Wine reads the program's arguments (and the environment) in the locale's
# character set; the callers pass UTF-8, which the C locale would garble into
# other names.
export LC_ALL=C.UTF-8
# No .NET, HTML or debugger dialogs: with the debugger a crash may exit 0.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml,winedbg.exe=d}"
mkdir -p "$WINEPREFIX"
# The lock keeps parallel first runs from setting up the prefix twice; the
# server outlives this script, so it must not inherit the lock's descriptor.
(
  flock 9
  if wineserver -p60 </dev/null >/dev/null 2>&1 9>&-; then
    wineboot --init </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX/.lock"
exec wine "$@"
