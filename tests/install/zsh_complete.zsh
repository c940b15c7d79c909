# Prints the matches that interactive zsh offers for a command line, one per
# line: zsh -f zsh_complete.zsh <dir holding _quib> <dump file> <words...>
# (the last word is completed; the dump file, made by the first call, spares
# the later ones reading every completion function again). A zsh with the
# completion system runs in a pseudo-terminal; its compadd is wrapped to print
# each match the completion functions add, between two marker lines, and the
# line is typed followed by a Tab.
zmodload zsh/zpty || exit 3
fdir=$1 dump=$2
shift 2
setup=$(mktemp)
trap 'rm -f $setup; zpty -d q 2>/dev/null' EXIT

# Written to a file and sourced, so that the markers reach the terminal only
# when the completion functions run, never as echoed input.
cat >$setup <<'EOF'
PROMPT= RPROMPT= PROMPT_EOL_MARK=
unsetopt BEEP
autoload -Uz compinit && compinit -u -d $quib_dump
bindkey '^I' complete-word
zstyle ':completion:*' list-grouped false
zstyle ':completion:*' insert-tab false
quib_mark() { print -r -- "<<quib-$1>>" }
compprefuncs=(quib_mark_begin)
quib_mark_begin() { quib_mark begin }
comppostfuncs=(quib_mark_end)
quib_mark_end() { quib_mark end }
compadd() {
  # Calls that only ask for the matches (-O, -A, -D) are passed through.
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then
    builtin compadd "$@"
    return
  fi
  local -a hits
  builtin compadd -A hits "$@"
  (( $#hits )) && print -rl -- $hits
  builtin compadd "$@"
}
print -r -- "<<quib-ready>>"
EOF
zpty q zsh -f -i
zpty -w q "fpath=(${(q)fdir} \$fpath) quib_dump=${(q)dump}; source ${(q)setup}"
zpty -r q out '*<<quib-ready>>*' || exit 4
zpty -w -n q "${(j: :)@}"$'\t'
zpty -r q out '*<<quib-end>>*' || exit 5
# The matches are the lines between the markers; the terminal ends lines CR LF.
out=${out//$'\r'/}
out=${out##*<<quib-begin>>$'\n'}
out=${out%<<quib-end>>*}
[[ -n $out ]] && print -rn -- $out
exit 0
