#!/bin/sh
# The guide is read in Notepad and in a console, 72 columns wide at most:
# every line of it fits, tabs expanded as they show. Names each line that
# does not, or the guide itself when it cannot be read.
#   check_guide_width.sh GUIDE_SOURCE
set -eu
# Read whole first: in a pipe only awk's status would count, and a guide
# that is missing would pass.
text=$(expand -- "$1" 2>/dev/null) || { echo "$1: the guide cannot be read"; exit 1; }
printf '%s\n' "$text" | tr -d '\r' | awk -v guide="$1" '
  length($0) > 72 { printf "%s:%d: %d columns\n", guide, NR, length($0); wide = 1 }
  END { exit wide }'
