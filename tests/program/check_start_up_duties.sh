#!/bin/sh
# Runs start_up_duties_probe.exe under Wine with two arguments and fails
# unless its output, byte for byte, and its exit code are what the C
# runtime owes a product exe: the TLS callback before anything, static
# constructors before wmain, the command line as typed, the TLS callback
# again for a new thread, and at exit the atexit handlers, then the static
# destructors, in the reverse of their registration.
#   check_start_up_duties.sh WINE_EXEC PROBE_EXE
set -u
wine_exec=$1
probe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' \
  'TLS callback: process attach' \
  'static constructor' \
  'wmain: [two words] [grün]' \
  'TLS callback: thread attach' \
  'atexit handler' \
  'static destructor' >"$work/expected"
"$wine_exec" "$probe" 'two words' 'grün' </dev/null >"$work/output"
status=$?
if [ "$status" -ne 3 ]; then
  echo "exit code $status, expected 3 (wmain's own)"
  exit 1
fi
cmp "$work/expected" "$work/output" || {
  echo "expected:"; cat "$work/expected"; echo "got:"; cat "$work/output"; exit 1
}
echo "ok"
