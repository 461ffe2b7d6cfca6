#!/bin/sh
# The guide is read in Notepad and in a console, 72 columns wide at most:
# every line of it fits, tabs expanded as they show. Names each line that
# does not.
#   check_guide_width.sh GUIDE_SOURCE
set -eu
expand "$1" | tr -d '\r' | awk -v guide="$1" '
  length($0) > 72 { printf "%s:%d: %d columns\n", guide, NR, length($0); wide = 1 }
  END { exit wide }'
