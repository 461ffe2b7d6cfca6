#!/bin/sh
# What halvex-install does under Wine with what only Wine shows: a replaced
# file's Unix mode (Wine makes a file's access control list up from its
# mode bits, and maps a list that is set back to them), Unix files that
# Wine shows as plain files or cannot describe at all in the lock file's
# place, and another user's leftover lock file, which Wine denies. Every
# case runs as the suite runs; run as root, they run once more as the
# unprivileged user 65534, in a Wine prefix of that user's own (Wine takes
# no prefix its user does not own). That user may not reach the build tree
# (a clone in root's home, mode 700, say): its prefix and its copy of the
# program lie in this run's scratch directory under /tmp, which it can
# reach, and go with it.
#   check_wine_file_kinds.sh WINE-EXEC HALVEX-INSTALL.EXE
set -u
wine_exec=$1 program=$2
scratch=$(mktemp -d /tmp/halvex-kinds.XXXXXX)
chmod 755 "$scratch"
trap 'rm -rf "$scratch"' EXIT
unprivileged_prefix=$scratch/unprivileged-prefix
unprivileged_program=$scratch/halvex-install.exe
status=0
fail() { printf 'FAIL (%s): %s\n' "$who" "$*"; status=1; }
windows_path() { printf 'Z:%s' "$(printf %s "$1" | tr / '\\')"; }

nobody=65534
# From the scratch directory: that user may not enter the suite's working
# directory either, and Wine would say so.
as_nobody() (
  cd "$scratch" && setpriv --reuid=$nobody --regid=$nobody --clear-groups env -i PATH=/usr/bin:/bin \
    HOME="$unprivileged_prefix.home" WINEPREFIX="$unprivileged_prefix" WINEARCH=win32 \
    WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=;winedbg.exe=d" "$@"
)
install_into() {
  if [ "$who" = root ] || [ "$who" = "$(id -un)" ]; then
    "$wine_exec" "$program" --halvex-dir "$(windows_path "$1")" --no-build
  else
    as_nobody wine "$unprivileged_program" --halvex-dir "$(windows_path "$1")" --no-build
  fi >"$scratch/out" 2>"$scratch/err"
}
# A directory of the user the pass runs as.
new_directory() {
  mkdir "$1"
  [ "$who" = unprivileged ] && chown $nobody:$nobody "$1"
}

check_all() {
  # The mode after a replace: kept where the list is the one a new file
  # gets anyway; where it differs, it is set, and Wine maps it to mode
  # bits its own way (0600 becomes 0770). Root may read a write-only
  # file's list, which then differs and is set; another user may not, and
  # the file is replaced as a plain replace would, with a new file's mode.
  if [ "$who" = root ]; then write_only_after=220; else write_only_after=644; fi
  for row in "644 644" "600 770" "200 $write_only_after"; do
    set -- $row
    directory=$scratch/$who-mode-$1
    new_directory "$directory"
    printf 'old\r\n' >"$directory/Path.incl"
    [ "$who" = unprivileged ] && chown $nobody:$nobody "$directory/Path.incl"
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

  # A lock file name that is a Unix link to an empty file: Wine shows a
  # plain empty file, which the run takes and leaves; the file behind it
  # stays.
  directory=$scratch/$who-linked-lock
  new_directory "$directory"
  : >"$directory/elsewhere"
  [ "$who" = unprivileged ] && chown $nobody:$nobody "$directory/elsewhere"
  ln -s elsewhere "$directory/halvex-setup.lock"
  install_into "$directory"
  code=$?
  [ $code -eq 0 ] || fail "linked lock: exit status $code: $(cat "$scratch/err")"
  [ -f "$directory/elsewhere" ] && [ ! -s "$directory/elsewhere" ] \
    || fail "linked lock: the empty file behind the link is gone or changed"
  [ "$(readlink "$directory/halvex-setup.lock")" = elsewhere ] || fail "linked lock: the link changed"

  # What Wine cannot describe (a FIFO, a link to a device) is refused by
  # kind.
  for kind in fifo device; do
    directory=$scratch/$who-$kind
    new_directory "$directory"
    if [ $kind = fifo ]; then
      mkfifo "$directory/halvex-setup.lock"
    else
      ln -s /dev/null "$directory/halvex-setup.lock"
    fi
    install_into "$directory"
    code=$?
    [ $code -eq 1 ] || fail "$kind: exit status $code"
    expected="halvex-install: \"$(windows_path "$directory/halvex-setup.lock")\" is a device or other special file, where the installer keeps the lock file that stops two installations at once; it was left as it is. Move or rename it, then install again. Nothing was written."
    [ "$(tr -d '\r' <"$scratch/err")" = "$expected" ] || fail "$kind: said $(cat "$scratch/err")"
    [ "$(ls "$directory")" = halvex-setup.lock ] || fail "$kind: wrote $(ls "$directory")"
  done
}

who=root
[ "$(id -u)" -eq 0 ] || who=$(id -un)
umask 022
check_all

if [ "$(id -u)" -eq 0 ]; then
  who=unprivileged
  cp "$program" "$unprivileged_program" && chmod 755 "$unprivileged_program"
  mkdir "$unprivileged_prefix" "$unprivileged_prefix.home"
  chown $nobody:$nobody "$unprivileged_prefix" "$unprivileged_prefix.home"
  if ! as_nobody wineboot -i >/dev/null 2>&1 || ! as_nobody wineserver -w; then
    fail "Wine made no prefix for user $nobody in $unprivileged_prefix"
    exit 1
  fi
  check_all

  # Another user's leftover lock file that this one may not open: Wine
  # denies access, which lasts; the run fails at once, naming the lock
  # file, and does not wait for a holder that is not there.
  directory=$scratch/unprivileged-foreign-lock
  mkdir "$directory"
  chmod 777 "$directory"
  : >"$directory/halvex-setup.lock"
  chmod 600 "$directory/halvex-setup.lock"
  install_into "$directory"
  code=$?
  [ $code -eq 1 ] || fail "foreign lock: exit status $code"
  # Wine's own description of error 5 stands between the two parts.
  said=$(tr -d '\r' <"$scratch/err")
  start="halvex-install: The lock file halvex-setup.lock, which keeps two installations into the Halvex directory \"$(windows_path "$directory")\" apart, could not be made or opened there. Cannot lock \"$(windows_path "$directory/halvex-setup.lock")\": error 5: "
  case $said in
    "$start"*". Nothing was written.") ;;
    *) fail "foreign lock: said $said" ;;
  esac
  [ "$(ls "$directory")" = halvex-setup.lock ] || fail "foreign lock: wrote $(ls "$directory")"
  as_nobody wineserver -k 2>/dev/null
fi

[ $status -eq 0 ] && echo "all cases passed"
exit $status
