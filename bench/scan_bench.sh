#!/usr/bin/env bash
# Scan-chaos benchmark in one command, from a fresh clone:
#   bench/scan_bench.sh            (REPS=5 bench/scan_bench.sh for more runs)
# Builds quib and the benchmark (release preset), generates its inputs with a
# fixed seed (100,000 dictionary-like words of about 8.4 bytes, 100,000
# URL-like lines of about 60 bytes, 1,000,000 identifiers like word_abc123 of
# about 16 bytes), then prints, as medians:
#   - in-process tables: the reference tree count (timed on a few values and
#     scaled to the interval), the fast count on one thread and on every
#     thread, and the column kernel alone on one thread and on every thread
#     at once, all four timed in turn in each repetition;
#   - whole quib runs on each input, with QUIB_THREADS=1 and with every
#     thread: seconds, cost per line and chaos value, and peak memory (the
#     largest resident set of the run), side by side with the reference's
#     cost per line-value; also 50 MB of empty lines (16 values), for memory;
#   - the peak memory of the counting pool on 1, 2, 4, 8 and 16 threads
#     (however many CPUs there are) for the identifiers and the empty lines.
# Takes about seven minutes on a 2-core machine.
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${REPS:-3}
build=build/release
[ -f "$build/build.ninja" ] || cmake --preset release >/dev/null
cmake --build "$build" --target quib quib_bench_scan >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/quib_bench_scan" write "$work"
head -c 50000000 /dev/zero | tr '\0' '\n' >"$work/empty.txt"

echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs available"
echo

# Inputs and the intervals scanned: name, file, first and last chaos value.
inputs=(
  "100k words|words.txt|1000|32767"
  "100k URL-like lines|urls.txt|1000|4095"
  "1M identifiers|ids.txt|1000|1511"
)

declare -A refNs
for row in "${inputs[@]}"; do
  IFS='|' read -r name file c0 c1 <<<"$row"
  "$build/bench/quib_bench_scan" run "$work/$file" "$c0" "$c1" "$reps" | tee "$work/run.txt"
  refNs[$file]=$(sed -n 's/^reference ns per line-value: //p' "$work/run.txt")
done

# One whole run of "$2..." with the environment setting $1: "seconds
# peak-KiB", wall time and largest resident set.
once() {
  local t0 t1 kb
  t0=$(date +%s.%N)
  kb=$(env "$1" /usr/bin/time -f '%M' "${@:2}" 2>&1 >/dev/null | tail -1)
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" -v k="$kb" 'BEGIN { printf "%.3f %d\n", b - a, k }'
}

# Median seconds and median peak KiB of reps whole runs.
whole() {
  local runs=()
  for ((i = 0; i < reps; i++)); do runs+=("$(once "$@")"); done
  local mid=$(((reps + 1) / 2))
  local s kb
  s=$(printf '%s\n' "${runs[@]}" | awk '{ print $1 }' | sort -n | sed -n "${mid}p")
  kb=$(printf '%s\n' "${runs[@]}" | awk '{ print $2 }' | sort -n | sed -n "${mid}p")
  echo "$s $kb"
}

echo "whole runs: quib --sc -q -s 0 -c C0 -c C1 -i FILE, median of $reps;"
echo "cost = seconds / (lines x values), the whole run with loading the file"
echo "| input | lines | bytes/line | chaos values | reference ns/line-value | 1 thread s | ns/line-value | peak MiB | all ($(nproc)) threads s | ns/line-value | peak MiB |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for row in "${inputs[@]}" "50 MB of empty lines|empty.txt|1000|1015"; do
  IFS='|' read -r name file c0 c1 <<<"$row"
  lines=$(wc -l <"$work/$file")
  bytes=$(wc -c <"$work/$file")
  values=$((c1 - c0 + 1))
  args=(--sc -q -s 0 -c "$c0" -c "$c1" -i "$work/$file")
  read -r s1 kb1 <<<"$(whole QUIB_THREADS=1 "$build/quib" "${args[@]}")"
  read -r sn kbn <<<"$(whole QUIB_THREADS= "$build/quib" "${args[@]}")"
  awk -v n="$name" -v l="$lines" -v b="$bytes" -v v="$values" -v r="${refNs[$file]:--}" \
      -v s1="$s1" -v k1="$kb1" -v sn="$sn" -v kn="$kbn" 'BEGIN {
    printf "| %s | %d | %.1f | %d | %s | %.2f | %.2f | %.0f | %.2f | %.2f | %.0f |\n",
      n, l, b / l, v, r, s1, s1 / l / v * 1e9, k1 / 1024, sn, sn / l / v * 1e9, kn / 1024 }'
done

echo
echo "peak memory of the counting pool by threads (quib_bench_scan memory FILE T:"
echo "the file loaded, the pool built from it, the file released, 16 values counted)"
echo "| input | file MiB | 1 thread MiB | 2 | 4 | 8 | 16 threads MiB |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for row in "1M identifiers|ids.txt" "50 MB of empty lines|empty.txt"; do
  IFS='|' read -r name file <<<"$row"
  cells=""
  for t in 1 2 4 8 16; do
    kb=$(/usr/bin/time -f '%M' "$build/bench/quib_bench_scan" memory "$work/$file" "$t" 2>&1 >/dev/null | tail -1)
    cells="$cells | $(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }')"
  done
  echo "| $name | $(awk -v b="$(wc -c <"$work/$file")" 'BEGIN { printf "%.0f", b / 1048576 }')$cells |"
done
