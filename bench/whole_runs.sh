#!/usr/bin/env bash
# Times whole quib runs (wall, user, sys seconds and peak memory) on generated
# data: the scan-chaos table over the sample lines, apply over random bytes,
# hex-key over random bytes. Run after building the release preset:
#   bench/whole_runs.sh [path/to/quib]
set -euo pipefail
cd "$(dirname "$0")/.."
quib=${1:-build/release/quib}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

head -c 50000000 /dev/urandom >"$work/data.bin"
head -c 5000000 /dev/urandom >"$work/key.bin"

run() {
  local label=$1
  shift
  /usr/bin/time -f "$label: wall %e s, user %U s, sys %S s, peak %M KiB" "$@" >/dev/null
}

run "scan-chaos 1000..4000 x 2000 lines" "$quib" --sc -q -s 0 -c 1000 -c 4000 -i samples/lines.txt
run "scan-chaos default interval x 2000 lines" "$quib" --sc -q -s 0 -i samples/lines.txt
run "apply 50 MB, 4 chaos values" "$quib" -a -q -s 1 -c 1001 -c 77 -c 5 -c 9 -i "$work/data.bin" -o "$work/data.out"
run "apply 50 MB, 4 chaos values, 3 rounds" "$quib" -a -q -r 3 -s 1 -c 1001 -c 77 -c 5 -c 9 -i "$work/data.bin" -o "$work/data.out"
run "hex-key 5 MB" "$quib" --hk -q -i "$work/key.bin" -o "$work/key.txt"
