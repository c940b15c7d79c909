# fish completion for quib: options, method names after -m, file names after
# the options that take a file and for non-options, nothing after those that
# take a number.
complete -c quib -s s -l seed -x -d 'Init with seed (uint32)'
complete -c quib -s c -l chaos -x -d 'Chaos constant (uint32), repeat for a longer key'
complete -c quib -l sf -l seed-file -r -F -d 'Read seeds from a file'
complete -c quib -l cf -l chaos-file -r -F -d 'Read chaos values from a file'
complete -c quib -s m -l method -x -d 'Hash method' \
  -a 'ams ams1 sma sma1 shams shams1 smash smash1 ams4 sma4 shams4 smash4'
complete -c quib -s i -l in -r -F -d 'Input file'
complete -c quib -s o -l out -r -F -d 'Output file'
complete -c quib -l sc -l scan-chaos -d 'Action: chaos values and conflicts of the lines of a file'
complete -c quib -l cl -l conflicts-limit -x -d 'Show values with at most this many conflicts'
complete -c quib -l hk -l hex-key -d 'Action: convert input to hex words for a long chaos key'
complete -c quib -l rev -l reverse -d 'Reverse the order of bytes per item'
complete -c quib -s a -l apply -d 'Action: apply seed and chaos to binary data'
complete -c quib -s r -l rounds -x -d 'Number of rounds'
complete -c quib -l nsf -l next-seed-file -r -F -d 'Write the seed that continues the data to a file'
complete -c quib -l verify -d 'Extra verification steps'
complete -c quib -s @ -r -F -d 'Read arguments from a file'
complete -c quib -s v -l verbose -d 'Verbose messages'
complete -c quib -s q -l quiet -d 'Suppress messages'
complete -c quib -s h -l help -d 'Show the help'
complete -c quib -s V -l version -d 'Show the version'
# "--" is no option name fish can declare; it is offered as a word where an
# option is being typed, until it has been given.
complete -c quib -n 'string match -q -- "-*" (commandline -ct); and not contains -- -- (commandline -opc)' \
  -a -- -d 'Non-options from now on'
