# The option names of `quib -h`, one per line, sorted: every '|'-separated
# name at the start of an option line.
export LC_ALL=C
help_options() {
  "$1" -h -q | awk '/^-/ { n = split($1, a, "|"); for (i = 1; i <= n; i++) print a[i] }' | sort
}
