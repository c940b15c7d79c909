#!/usr/bin/env bash
# Makes the Windows release zip with cpack and checks it as a user gets it:
# one folder holding quib.exe (importing no DLL beyond Windows' own), the
# README and the manual as text; unpacked, quib.exe runs from that folder
# under Wine: -V, and apply twice restores the data.
# Arguments: build dir, version, wine-run.sh, objdump of the cross toolchain.
set -euo pipefail
build=$1 version=$2 wine_run=$3 objdump=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C

cpack --config "$build/CPackConfig.cmake" -B "$tmp" >/dev/null
name=quib-$version-win64
zip=$tmp/$name.zip
[ -f "$zip" ] || { echo "cpack made no $name.zip:"; ls "$tmp"; exit 1; }
unzip -tq "$zip" >/dev/null
files=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
want=$(printf '%s\n' "$name/README.md" "$name/quib.exe" "$name/quib.txt")
[ "$files" = "$want" ] || { printf 'the zip holds:\n%s\nwant:\n%s\n' "$files" "$want"; exit 1; }

mkdir "$tmp/unpacked"
unzip -q "$zip" -d "$tmp/unpacked"
dir=$tmp/unpacked/$name

# Static: a DLL of the compiler's runtime would be missing on a user's system.
for dll in $("$objdump" -p "$dir/quib.exe" | awk '/DLL Name:/ { print tolower($3) }'); do
  case $dll in
  kernel32.dll | msvcrt.dll | advapi32.dll | user32.dll | shell32.dll | ws2_32.dll | api-ms-win-*) ;;
  *) echo "quib.exe needs $dll"; exit 1 ;;
  esac
done

# The manual is the formatted page: headed like man shows it, its sections
# there, no roff requests and no terminal highlighting left.
manual=$dir/quib.txt
head -n1 "$manual" | grep -q '^QUIB(1) .* QUIB(1)$' || { echo "quib.txt: no QUIB(1) heading"; exit 1; }
for section in NAME SYNOPSIS OPTIONS METHODS; do
  grep -qx "$section" "$manual" || { echo "quib.txt: no section $section"; exit 1; }
done
if grep -q '^\.[A-Za-z]' "$manual" || grep -q '[^ -~]' "$manual"; then
  echo "quib.txt holds roff requests or control bytes"
  exit 1
fi

# From the unpacked folder, as a user runs it.
cd "$dir"
version_text=$("$wine_run" ./quib.exe -V)
grep -q '^Version : ' <<<"$version_text" || { echo "quib.exe -V printed: $version_text"; exit 1; }
# Every byte value, CR LF and Ctrl-Z among them, in several blocks.
for i in 1 2 3; do
  for b in $(seq 0 255); do printf "\\$(printf %03o "$b")"; done
done >data.bin
"$wine_run" ./quib.exe -q -a -s 7 -c 1001 -c 2002 -r 2 -i data.bin -o data.q
if cmp -s data.bin data.q; then
  echo "apply left the data as it was"
  exit 1
fi
"$wine_run" ./quib.exe -q -a -s 7 -c 1001 -c 2002 -r 2 -i data.q -o back.bin
cmp data.bin back.bin
echo "$name.zip: $(tr '\n' ' ' <<<"$files")- quib.exe runs from it under Wine"
