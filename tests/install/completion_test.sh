#!/usr/bin/env bash
# Drives the bash completion as bash would: options, method names, file names.
# Arguments: quib binary, completion script.
set -euo pipefail
quib=$1 script=$2
. "$(dirname "$0")/options_lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
touch "$tmp/data.bin" "$tmp/data.q" "$tmp/key.txt"

# Prints the completions of the command line "$@" (the last word is completed).
complete_words() {
  bash --norc --noprofile -c '
    source "$1"; shift
    complete -p quib >/dev/null || exit 3
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _quib
    printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$script" "$@"
}

fail=0
expect() {  # expect <expected lines> <words...>
  local want=$1 got
  shift
  got=$(cd "$tmp" && complete_words "$@")
  if [ "$got" != "$want" ]; then
    printf 'completing [%s]\n  want: %s\n  got:  %s\n' "$*" "${want//$'\n'/ }" "${got//$'\n'/ }"
    fail=1
  fi
}

expect "$(help_options "$quib")" quib -
expect $'--sc\n--scan-chaos\n--seed\n--seed-file\n--sf' quib --s
expect $'sma\nsma1\nsma4\nsmash\nsmash1\nsmash4' quib -a -m sm
expect $'ams\nams1\nams4' quib --method a
expect $'data.bin\ndata.q' quib -a -i data
expect 'key.txt' quib -a --cf k
expect 'key.txt' quib -@ k
expect '' quib -s 1
expect '' quib --rounds ''
exit $fail
