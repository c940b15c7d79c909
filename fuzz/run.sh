#!/usr/bin/env bash
# Runs fuzz harnesses built by the fuzz preset, each for a given time.
#   fuzz/run.sh [-t SECONDS] [NAME...]     NAME: args_vector, conv, ... (default: all)
# Every harness starts from its seed corpus in fuzz/corpus/<name>/ (read only)
# and keeps what it finds new in build/fuzz/corpus/<name>/, outside the
# repository; an input that fails is saved under build/fuzz/findings/. Exits
# non-zero when any harness reports a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
while getopts "t:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    *) echo "usage: $0 [-t SECONDS] [NAME...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

bin=build/fuzz/fuzz
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in fuzz/corpus/*/; do names+=("$(basename "$f")"); done
fi

failed=()
for name in "${names[@]}"; do
  exe=$bin/fuzz_$name
  if [ ! -x "$exe" ]; then
    echo "no harness $exe (build the fuzz preset first)" >&2
    failed+=("$name")
    continue
  fi
  work=build/fuzz/corpus/$name
  findings=build/fuzz/findings
  log=build/fuzz/$name.log
  mkdir -p "$work" "$findings"
  echo "== $name: ${seconds} s"
  if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" "$work" "fuzz/corpus/$name" >"$log" 2>&1; then
    grep -E "^Done" "$log" || true
  else
    tail -n 40 "$log" >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs under build/fuzz/findings/)" >&2
  exit 1
fi
