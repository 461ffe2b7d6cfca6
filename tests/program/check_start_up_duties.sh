#!/bin/sh
# Runs start_up_duties_probe.exe under Wine with two arguments and fails
# unless its output, byte for byte, and its exit code are what the C
# runtime owes a product exe: the TLS callback before anything, the C
# runtime's initialiser tables, then static constructors, all before
# wmain, the x87 unit as mingw leaves it, the command line as typed, the
# TLS callback again for a new thread, and at exit the atexit handlers,
# then the static destructors, in the reverse of their registration. The
# window probe gets, instead of the arguments, the command line after the
# program's name, the show command that Wine's start passes (none given:
# SW_SHOWDEFAULT, 10) and its own module.
#   check_start_up_duties.sh WINE_EXEC PROBE_EXE [window]
set -u
wine_exec=$1
probe=$2
kind=${3:-console}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$kind" = window ]; then
  main_line='wWinMain: ["two words" grün] show 10 this module'
else
  main_line='wmain: [two words] [grün]'
fi
printf '%s\n' \
  'TLS callback: process attach' \
  'C initialiser' \
  'C++ initialiser' \
  'static constructor' \
  'x87 precision: 64-bit' \
  "$main_line" \
  'TLS callback: thread attach' \
  'atexit handler' \
  'static destructor' >"$work/expected"
"$wine_exec" "$probe" 'two words' 'grün' </dev/null >"$work/output"
status=$?
if [ "$status" -ne 3 ]; then
  echo "exit code $status, expected 3 (the one main returned)"
  exit 1
fi
cmp "$work/expected" "$work/output" || {
  echo "expected:"; cat "$work/expected"; echo "got:"; cat "$work/output"; exit 1
}
echo "ok"
