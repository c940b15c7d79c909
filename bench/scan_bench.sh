#!/usr/bin/env bash
# Scan-chaos benchmark in one command, from a fresh clone:
#   bench/scan_bench.sh            (REPS=5 bench/scan_bench.sh for more runs)
# Builds quib and the benchmark (release preset), generates its inputs with a
# fixed seed (100,000 dictionary-like words of about 8.4 bytes, 100,000
# URL-like lines of about 60 bytes), then prints, as medians:
#   - in-process tables: the reference tree count (timed on 32 values and
#     scaled to the interval), the fast count on one thread and on every
#     thread, and the column kernel alone on one thread and on every thread
#     at once, all four timed in turn in each repetition;
#   - whole quib runs over the default interval on the words, with
#     QUIB_THREADS=1 and with every thread.
# Takes about two minutes on a 2-core machine.
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${REPS:-3}
build=build/release
[ -f "$build/build.ninja" ] || cmake --preset release >/dev/null
cmake --build "$build" --target quib quib_bench_scan >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/quib_bench_scan" write "$work"

echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs available"
echo
"$build/bench/quib_bench_scan" run "$work/words.txt" 1000 32767 "$reps"
"$build/bench/quib_bench_scan" run "$work/urls.txt" 1000 4095 "$reps"

# Median wall time of whole runs: quib --sc over the default interval.
whole() {
  local times=()
  for ((i = 0; i < reps; i++)); do
    local t0 t1
    t0=$(date +%s.%N)
    env "$@" "$build/quib" --sc -q -s 0 -i "$work/words.txt" >/dev/null
    t1=$(date +%s.%N)
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((reps + 1) / 2))p"
}
echo "whole runs: quib --sc -q -s 0 -i words.txt (1000..32767), median of $reps"
echo "| threads | seconds |"
echo "|---|---:|"
echo "| QUIB_THREADS=1 | $(whole QUIB_THREADS=1) |"
echo "| all ($(nproc)) | $(whole QUIB_THREADS=) |"
