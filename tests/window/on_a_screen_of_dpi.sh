#!/bin/sh
# Runs a test program on a screen of the given DPI (LogPixels), in the
# suite's own Wine prefix: the test runs alone (RUN_SERIAL), so the
# suite's server can end and start anew with that DPI (Wine 8 gives a
# changed value to the next process, but Wine 10 reads it only when its
# server starts). Afterwards the server starts anew at 96 DPI, as
# scripts/windows-suite starts it: persistent, with Wine's background
# processes kept away from every test's output (they would hold it open
# until the server ends). scripts/windows-suite sets 96 DPI again anyway,
# in case a run was cut short in between.
#   on_a_screen_of_dpi.sh WINE_EXEC DPI TEST_PROGRAM [ARGUMENTS...]
set -u
wine_exec=$1
dpi=$2
shift 2

# The suite's server with a screen of $1 DPI. Ending it saves the
# registry.
serve_a_screen_of() {
  "$wine_exec" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    </dev/null >/dev/null 2>&1
  "$wine_exec" wineserver -k 2>/dev/null
  "$wine_exec" wineserver -p </dev/null >/dev/null 2>&1 &
  "$wine_exec" cmd.exe /c exit </dev/null >/dev/null 2>&1
}

serve_a_screen_of "$dpi"
status=0
"$wine_exec" "$@" || status=$?
serve_a_screen_of 96
exit $status
