#!/bin/sh
# Runs halvex-install under Wine with every call it makes into a Windows
# DLL shown (WINEDEBUG=+relay), over old files whose list and attributes
# are kept, and fails where a call of the program's own names a temporary
# file again after the CreateFileW that made it: from then on the file is
# worked on through its handle alone, as a name may have become another
# file meanwhile.
#   check_temporary_file_named_once.sh WINE-EXEC HALVEX-INSTALL.EXE
set -u
wine_exec=$1 program=$2
scratch=$(mktemp -d /tmp/halvex-named-once.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { printf 'FAIL: %s\n' "$*"; status=1; }
mkdir "$scratch/toolbox"
printf 'old\r\n' >"$scratch/toolbox/Path.incl"
printf 'old\r\n' >"$scratch/toolbox/halvex.sce"
# A list a new file does not get (Wine makes lists from mode bits), and,
# where the file system keeps Wine's DOS attributes, a hidden file.
chmod 600 "$scratch/toolbox/Path.incl"
setfattr -n user.DOSATTRIB -v 0x2 "$scratch/toolbox/halvex.sce" 2>/dev/null || true

WINEDEBUG=+relay "$wine_exec" "$program" \
  --halvex-dir "Z:$(printf %s "$scratch/toolbox" | tr / '\\')" --no-build \
  >"$scratch/out" 2>"$scratch/relay"
code=$?
[ $code -eq 0 ] || fail "exit status $code: $(grep -v '^[0-9a-f]*:' "$scratch/relay" | head -5)"
for name in Path.incl halvex.sce; do
  [ "$(cat "$scratch/toolbox/$name")" != "$(printf 'old\r\n')" ] || fail "$name was not replaced"
done
[ "$(ls "$scratch/toolbox")" = "$(printf 'Path.incl\nhalvex.sce')" ] \
  || fail "the toolbox directory holds $(ls "$scratch/toolbox")"

# The program's own calls: those that return into its image (loaded at
# 0x400000), not Wine's calls between its own DLLs.
awk '
  /^[0-9a-f]+:Call / && / ret=00[45][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$/ {
    for (name in made) {
      if (index($0, name)) { print "named again: " $0; bad = 1 }
    }
    if ($0 ~ /KERNEL32\.CreateFileW\(/ && match($0, /L"[^"]*\.tmp"/)) {
      made[substr($0, RSTART, RLENGTH)] = 1
      count++
    }
  }
  END {
    if (count != 2) { print "temporary files made: " count ", not 2"; bad = 1 }
    exit bad
  }' "$scratch/relay" || status=1
[ $status -eq 0 ] && echo "no call named a temporary file once it was open"
exit $status
