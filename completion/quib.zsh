#compdef quib
# zsh completion for quib (installed as _quib): options, method names after
# -m, file names after the options that take a file and for non-options,
# nothing after those that take a number. An option and its other name are
# offered only until one of them is given; -s, -c and -@ may repeat.
local -a methods=(ams ams1 sma sma1 shams shams1 smash smash1 ams4 sma4 shams4 smash4)
_arguments -S \
  '*'{-s,--seed}'[init with seed]:seed (uint32): ' \
  '*'{-c,--chaos}'[chaos constant; repeat for a longer key]:chaos (uint32): ' \
  '(--sf --seed-file)'{--sf,--seed-file}'[read seeds from a file]:seed file:_files' \
  '(--cf --chaos-file)'{--cf,--chaos-file}'[read chaos values from a file]:chaos file:_files' \
  '(-m --method)'{-m,--method}'[hash method]:method:('"${methods[*]}"')' \
  '(-i --in)'{-i,--in}'[input file]:input file:_files' \
  '(-o --out)'{-o,--out}'[output file]:output file:_files' \
  '(--sc --scan-chaos)'{--sc,--scan-chaos}'[action: chaos values and conflicts of the lines of a file]' \
  '(--cl --conflicts-limit)'{--cl,--conflicts-limit}'[show values with at most this many conflicts]:limit (0..INT32_MAX): ' \
  '(--hk --hex-key)'{--hk,--hex-key}'[action: convert input to hex words for a long chaos key]' \
  '(--rev --reverse)'{--rev,--reverse}'[reverse the order of bytes per item]' \
  '(-a --apply)'{-a,--apply}'[action: apply seed and chaos to binary data]' \
  '(-r --rounds)'{-r,--rounds}'[number of rounds]:rounds (1..INT32_MAX): ' \
  '(--nsf --next-seed-file)'{--nsf,--next-seed-file}'[write the seed that continues the data to a file]:next seed file:_files' \
  '--verify[extra verification steps]' \
  '--[non-options from now on]' \
  '*-@[read arguments from a file]:argument file:_files' \
  '(-v --verbose -q --quiet)'{-v,--verbose}'[verbose messages]' \
  '(-v --verbose -q --quiet)'{-q,--quiet}'[suppress messages]' \
  '(- *)'{-h,--help}'[show the help]' \
  '(- *)'{-V,--version}'[show the version]' \
  '*:file:_files'
