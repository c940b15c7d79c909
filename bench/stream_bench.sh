#!/usr/bin/env bash
# Streaming throughput of apply and hex-key against peers, side by side in one
# run: apply (one chaos value) against a stream cipher of the system's crypto
# tool, hex-key against a plain hex dumper, and cat as the ceiling of the I/O.
# Generates its own input; every command runs RUNS times, interleaved, and the
# table shows the median wall time per command and the throughput ratios.
#   bench/stream_bench.sh [path/to/quib] [MiB] [RUNS]
# Defaults: build/release/quib, 64 MiB, 7 runs. Needs openssl and xxd.
set -euo pipefail
cd "$(dirname "$0")/.."
quib=$(realpath "${1:-build/release/quib}")
mib=${2:-64}
runs=${3:-7}
for tool in openssl xxd; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
in=$work/in.bin
head -c $((mib * 1048576)) /dev/urandom >"$in"

key=000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f
iv=000102030405060708090a0b0c0d0e0f
names=("quib apply" "openssl enc -chacha20" "quib hex-key" "xxd -p" "cat")
cmds=(
  "\"$quib\" -a -q -s 1 -c 1001 -i \"$in\" -o \"$work/apply.out\""
  "openssl enc -chacha20 -K $key -iv $iv -in \"$in\" -out \"$work/enc.out\""
  "\"$quib\" --hk -q -i \"$in\" -o \"$work/hk.out\""
  "xxd -p \"$in\" >\"$work/xxd.out\""
  "cat \"$in\" >\"$work/cat.out\""
)

# One warm-up of each, then the runs interleaved so that drifts of the
# machine's speed hit every command alike.
for c in "${cmds[@]}"; do eval "$c"; done
declare -A times
for ((r = 0; r < runs; r++)); do
  for i in "${!cmds[@]}"; do
    t0=$(date +%s%N)
    eval "${cmds[$i]}"
    t1=$(date +%s%N)
    times[$i]+="$(((t1 - t0) / 1000)) "
  done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
declare -a med
for i in "${!cmds[@]}"; do med[$i]=$(median "${times[$i]}"); done

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
applyPeak=$(peak "$quib" -a -q -s 1 -c 1001 -i "$in" -o "$work/apply.out")
hkPeak=$(peak "$quib" --hk -q -i "$in" -o "$work/hk.out")

echo "input: $mib MiB of random bytes, $runs runs each, median wall time"
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
printf '%-24s %10s %10s\n' command "median s" "MB/s"
for i in "${!cmds[@]}"; do
  awk -v n="${names[$i]}" -v us="${med[$i]}" -v mib="$mib" \
    'BEGIN {printf "%-24s %10.3f %10.0f\n", n, us / 1e6, mib * 1.048576 / (us / 1e6)}'
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", b / a}'; }
echo "apply throughput / openssl enc -chacha20: $(ratio "${med[0]}" "${med[1]}")x (goal >= 1, never below 0.85)"
echo "hex-key throughput / xxd -p:               $(ratio "${med[2]}" "${med[3]}")x (goal >= 4)"
echo "apply throughput / cat:                    $(ratio "${med[0]}" "${med[4]}")x"
echo "peak memory: apply ${applyPeak} KiB, hex-key ${hkPeak} KiB"
