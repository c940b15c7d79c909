#!/usr/bin/env bash
# Runs the README's scale-out example (its xargs and join lines, as printed
# there) on a small interval and compares the joined rows with the rows of one
# run over the whole interval.
# Arguments: quib binary, README, lines file.
set -euo pipefail
quib=$1 readme=$2 lines=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
ln -s "$(realpath "$quib")" "$tmp/bin/quib"
export PATH="$tmp/bin:$PATH"

split=$(grep -m1 '^xargs -P 4 ' "$readme")
join=$(grep -m1 "^awk -F '\\\\t' 'NF == 6" "$readme")
[ -n "$split" ] && [ -n "$join" ] || { echo "scale-out example not found in $readme"; exit 1; }

cd "$tmp"
cp "$lines" lines.txt
printf '%s\n' '1000 1049' '1050 1099' '1100 1119' '1120 1200' > parts.txt
sh -c "$split"
sh -c "$join"

quib --sc -q -s 0 -c 1000 -c 1200 -i lines.txt > whole.txt
awk -F '\t' 'NF == 6 && $1 ~ /^ *[0-9]+$/' whole.txt > want.txt
[ "$(wc -l < want.txt)" = 201 ] || { echo "unexpected single run"; cat whole.txt; exit 1; }
diff want.txt rows.txt
