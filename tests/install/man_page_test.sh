#!/usr/bin/env bash
# The manual page formats without a warning, and its OPTIONS section names
# exactly the options of the help text.
# Arguments: quib binary, manual page.
set -euo pipefail
quib=$1 page=$2
. "$(dirname "$0")/options_lib.sh"

warnings=$(groff -ww -z -man "$page" 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }

man_options=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null |
  awk '/^[A-Z]/ { inside = ($0 == "OPTIONS") }
       inside && /^       -/ { n = split($0, a, ", "); for (i = 1; i <= n; i++) { split(a[i], w, " "); print w[1] } }' |
  sort)
diff <(help_options "$quib") <(echo "$man_options") ||
  { echo "options of quib -h (<) and of the manual page (>) differ"; exit 1; }
