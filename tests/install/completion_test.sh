#!/usr/bin/env bash
# Drives a completion script in its real shell, as a user's Tab would: the
# options (exactly those of quib -h), method names (each one accepted by
# quib), file names where a file is expected, nothing where a number is.
# Arguments: shell (bash, zsh or fish), quib binary, completion script.
set -euo pipefail
shell=$1 quib=$(realpath "$2") script=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/options_lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/work" "$tmp/home"
touch "$tmp/work/data.bin" "$tmp/work/data.q" "$tmp/work/key.txt"
# No shell reads or writes the user's own files.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/config XDG_DATA_HOME=$tmp/home/data

# Prints the completions of the command line "$@" (the last word is completed),
# one per line, sorted.
case $shell in
bash)
  complete_words() {
    bash --norc --noprofile -c '
      source "$1"; shift
      complete -p quib >/dev/null || exit 3
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
      _quib
      printf "%s\n" "${COMPREPLY[@]}"' _ "$script" "$@" | sed '/^$/d' | sort
  }
  ;;
zsh)
  # zsh loads completion functions by their file name from $fpath.
  mkdir "$tmp/fpath"
  cp "$script" "$tmp/fpath/_quib"
  complete_words() { zsh -f "$here/zsh_complete.zsh" "$tmp/fpath" "$tmp/zcompdump" "$@" | sort; }
  ;;
fish)
  complete_words() {
    fish --no-config -c 'source $argv[1]; complete -C (string join " " -- $argv[2..-1])' \
      "$script" "$@" | cut -f1 | sort
  }
  ;;
*)
  echo "unknown shell: $shell"
  exit 2
  ;;
esac

fail=0
expect() {  # expect <expected lines> <words...>
  local want=$1 got
  shift
  got=$(cd "$tmp/work" && complete_words "$@") || { echo "completing [$*]: $shell failed"; fail=1; }
  if [ "$got" != "$want" ]; then
    printf 'completing [%s]\n  want: %s\n  got:  %s\n' "$*" "${want//$'\n'/ }" "${got//$'\n'/ }"
    fail=1
  fi
}

methods=$'ams\nams1\nams4\nshams\nshams1\nshams4\nsma\nsma1\nsma4\nsmash\nsmash1\nsmash4'
expect "$(help_options "$quib")" quib -
expect $'--sc\n--scan-chaos\n--seed\n--seed-file\n--sf' quib --s
expect $'--verbose\n--verify\n--version' quib -r 3 --v
expect "$methods" quib -m ''
expect $'sma\nsma1\nsma4\nsmash\nsmash1\nsmash4' quib -a -m sm
expect $'ams\nams1\nams4' quib --method a
expect $'data.bin\ndata.q' quib -a -i data
expect $'data.bin\ndata.q' quib -a data
expect 'key.txt' quib -a --cf k
expect 'key.txt' quib --nsf k
expect 'key.txt' quib -@ k
expect '' quib -s 1
expect '' quib --rounds ''
expect '' quib --cl ''
# After "--" only file names.
expect '' quib -a -- -
expect $'data.bin\ndata.q' quib -- d

# Every method name offered is one quib accepts.
while read -r method; do
  "$quib" -q -a -m "$method" -c 1001 -i /dev/null -o /dev/null ||
    { echo "quib does not accept the method $method"; fail=1; }
done <<<"$methods"
[ $fail = 0 ] && echo "$shell completion: all cases pass"
exit $fail
