#!/bin/sh
# Runs a test program in a Wine prefix of its own whose screen has the
# given DPI (LogPixels), set before that prefix's server starts: Wine 8
# gives a changed value to the next process, Wine 10 reads it only when its
# server starts. The suite's shared prefix keeps 96 DPI throughout.
#   on_a_screen_of_dpi.sh WINE_EXEC DPI TEST_PROGRAM [ARGUMENTS...]
set -eu
wine_exec=$1
dpi=$2
shift 2
root=$(cd "$(dirname "$wine_exec")/.." && pwd)
HALVEX_WINEPREFIX=${HALVEX_WINEPREFIX:-$root/build/wineprefix}-${dpi}dpi
export HALVEX_WINEPREFIX

"$wine_exec" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  </dev/null >/dev/null 2>&1
# The server ends (and saves the registry) once its last program has.
"$wine_exec" wineserver -w
# Wine's background processes, started with the new server, kept away from
# the test's output: they would hold it open until the server ends.
"$wine_exec" cmd.exe /c exit </dev/null >/dev/null 2>&1
status=0
"$wine_exec" "$@" || status=$?
"$wine_exec" wineserver -k 2>/dev/null || true
exit $status
