# bash completion for quib: options, method names after -m, file names after
# the options that take a file, nothing after those that take a number.
_quib() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}

  # After "--" every word is a non-option; the word after an option that
  # takes a value is that value, even "--".
  local values=' -s --seed -c --chaos --sf --seed-file --cf --chaos-file -m --method -i --in
    -o --out --cl --conflicts-limit -r --rounds --nsf --next-seed-file -@ '
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -- "$cur"))
      return
    fi
    [[ $values == *[[:space:]]"${COMP_WORDS[i]}"[[:space:]]* ]] && ((i++))
  done

  case $prev in
    -m | --method)
      COMPREPLY=($(compgen -W 'ams ams1 sma sma1 shams shams1 smash smash1 ams4 sma4 shams4 smash4' -- "$cur"))
      return
      ;;
    -i | --in | -o | --out | --sf | --seed-file | --cf | --chaos-file | --nsf | --next-seed-file | -@)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    -s | --seed | -c | --chaos | --cl | --conflicts-limit | -r | --rounds)
      COMPREPLY=()
      return
      ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-s --seed -c --chaos --sf --seed-file --cf --chaos-file
      -m --method -i --in -o --out --sc --scan-chaos --cl --conflicts-limit --hk --hex-key
      --rev --reverse -a --apply -r --rounds --nsf --next-seed-file --verify -- -@
      -v --verbose -q --quiet -h --help -V --version' -- "$cur"))
    return
  fi
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _quib quib
