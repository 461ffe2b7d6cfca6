#!/bin/sh
# Makes a Unix link that leads nowhere at the lock file's name, as Wine
# cannot, and runs the test that takes the lock there under Wine.
#   check_dangling_lock_link.sh WINE-EXEC PLATFORM-TEST.EXE
set -u
wine_exec=$1 program=$2
scratch=$(mktemp -d /tmp/halvex-dangling.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
ln -s nowhere "$scratch/halvex-setup.lock"
HALVEX_DANGLING_LOCK_LINK_DIR="Z:$(printf %s "$scratch" | tr / '\\')" \
  "$wine_exec" "$program" --gtest_filter=LockFile.DanglingLinkAtTheLocksNameEndsWithTheWaitOrItsBound \
  >"$scratch.out" 2>&1
status=$?
cat "$scratch.out"
grep -q '^\[  PASSED  \] 1 test' "$scratch.out" || status=1
if [ "$(readlink "$scratch/halvex-setup.lock")" != nowhere ]; then
  echo "FAIL: the link at the lock file's name changed"; status=1
fi
if [ -e "$scratch/nowhere" ] || [ -L "$scratch/nowhere" ]; then
  echo "FAIL: a file was made where the link leads"; status=1
fi
if [ "$(ls -A "$scratch")" != halvex-setup.lock ]; then
  echo "FAIL: the directory holds $(ls -A "$scratch")"; status=1
fi
rm -f "$scratch.out"
exit $status
