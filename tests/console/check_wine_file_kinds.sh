#!/bin/sh
# What halvex-install does under Wine with what only Wine shows: a replaced
# file's Unix mode (Wine makes its access control list up from the mode
# bits), and Unix files that Wine shows as plain files or cannot describe
# at all, in the lock file's place. Run as the suite runs, as root, which
# reads a write-only file's list: as another user the list cannot be read,
# and the file keeps the mode any new file gets (see the decision tables in
# the core suite).
#   check_wine_file_kinds.sh WINE-EXEC HALVEX-INSTALL.EXE
set -u
wine=$1 program=$2
scratch=$(mktemp -d /tmp/halvex-kinds.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { printf "FAIL: %s\n" "$*"; status=1; }
windows_path() { printf 'Z:%s' "$(printf %s "$1" | tr / '\\')"; }
install_into() {
  "$wine" "$program" --halvex-dir "$(windows_path "$1")" --no-build >"$scratch/out" 2>"$scratch/err"
}

# The mode after a replace: kept where the list is the one a new file gets
# anyway; where it is set, as Wine maps a list back to mode bits.
[ "$(id -u)" -eq 0 ] && write_only_after=220 || write_only_after=644
umask 022
for row in "644 644" "600 770" "200 $write_only_after"; do
  set -- $row
  directory=$scratch/mode-$1
  mkdir "$directory"
  printf 'old\r\n' >"$directory/Path.incl"
  chmod "$1" "$directory/Path.incl"
  install_into "$directory"
  code=$?
  [ $code -eq 0 ] || fail "mode $1: exit status $code: $(cat "$scratch/err")"
  mode=$(stat -c %a "$directory/Path.incl")
  [ "$mode" = "$2" ] || fail "mode $1 became $mode, not $2"
  expected="Wrote $(windows_path "$directory/Path.incl")
Wrote $(windows_path "$directory/halvex.sce")"
  [ "$(tr -d '\r' <"$scratch/out")" = "$expected" ] || fail "mode $1: printed $(cat "$scratch/out")"
done

# A lock file name that is a Unix link to an empty file: Wine shows a plain
# empty file, which the run takes and leaves; the file behind it stays.
directory=$scratch/linked-lock
mkdir "$directory"
: >"$directory/elsewhere"
ln -s elsewhere "$directory/halvex-setup.lock"
install_into "$directory"
code=$?
[ $code -eq 0 ] || fail "linked lock: exit status $code: $(cat "$scratch/err")"
[ -f "$directory/elsewhere" ] && [ ! -s "$directory/elsewhere" ] \
  || fail "linked lock: the empty file behind the link is gone or changed"
[ "$(readlink "$directory/halvex-setup.lock")" = elsewhere ] || fail "linked lock: the link changed"

# What Wine cannot describe (a FIFO, a link to a device) is refused by kind.
for kind in fifo device; do
  directory=$scratch/$kind
  mkdir "$directory"
  if [ $kind = fifo ]; then mkfifo "$directory/halvex-setup.lock"; else ln -s /dev/null "$directory/halvex-setup.lock"; fi
  install_into "$directory"
  code=$?
  [ $code -eq 1 ] || fail "$kind: exit status $code"
  expected="halvex-install: \"$(windows_path "$directory/halvex-setup.lock")\" is a device or other special file, where the installer keeps the lock file that stops two installations at once; it was left as it is. Move or rename it, then install again. Nothing was written."
  [ "$(tr -d '\r' <"$scratch/err")" = "$expected" ] || fail "$kind: said $(cat "$scratch/err")"
  [ "$(ls "$directory")" = halvex-setup.lock ] || fail "$kind: wrote $(ls "$directory")"
done

[ $status -eq 0 ] && echo "all cases passed"
exit $status
