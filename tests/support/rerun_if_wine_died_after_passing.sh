#!/usr/bin/env bash
# Runs a test program's command, and runs it once more only for the one
# fault of Wine's own that the suite knows: Wine's process dies of SIGSEGV
# as a test program ends, after the program has passed (under Wine 10
# about once in 200 starts, under Wine 8 far more rarely). That shows as
# GoogleTest's "[  PASSED  ]" line, no "[  FAILED  ]" line, and then the
# command's death by signal 11 (status 139). Any other failure, a failed
# test that then crashes too, or a crash before the pass line, is the
# command's status as it stands: nothing else is run twice.
#   rerun_if_wine_died_after_passing.sh COMMAND [ARGUMENTS...]
set -u
output=$(mktemp "${TMPDIR:-/tmp}/halvex-test-output.XXXXXX") || exit 1
trap 'rm -f "$output"' EXIT

"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
if [[ $status -eq 139 ]] && grep -q '^\[  PASSED  \]' "$output" &&
   ! grep -q '^\[  FAILED  \]' "$output"; then
  echo "The test passed, then Wine's own process died of SIGSEGV (status 139): it runs once more."
  rm -f "$output"
  trap - EXIT
  exec "$@"
fi
exit "$status"
