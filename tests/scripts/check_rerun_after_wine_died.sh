#!/bin/sh
# The Windows tests' wrapper (tests/support/rerun_if_wine_died_after_passing.sh)
# with stand-ins for a test program under Wine: it runs a test once more
# only where the test printed GoogleTest's pass line and its process then
# died of SIGSEGV, and then the second run's status is the test's. Every
# other ending is the test's status after one run.
#   check_rerun_after_wine_died.sh WRAPPER
set -u
wrapper=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# A stand-in test program: each run appends a line to its log and ends as
# its table row says for that run (first|second).
cat >"$scratch/test-program" <<'PROGRAM'
#!/bin/sh
log=$1 first=$2 second=$3
echo run >>"$log"
if [ "$(wc -l <"$log")" -eq 1 ]; then ending=$first; else ending=$second; fi
case $ending in
  pass) echo "[  PASSED  ] 1 test."; exit 0 ;;
  pass-then-segv) echo "[  PASSED  ] 1 test."; kill -SEGV $$ ;;
  fail) echo "[  FAILED  ] 1 test, listed below:"; exit 1 ;;
  fail-then-segv) echo "[  FAILED  ] 1 test, listed below:"; echo "[  PASSED  ] 0 tests."; kill -SEGV $$ ;;
  segv) kill -SEGV $$ ;;
  pass-then-abort) echo "[  PASSED  ] 1 test."; kill -ABRT $$ ;;
  pass-then-exit-1) echo "[  PASSED  ] 1 test."; exit 1 ;;
esac
PROGRAM
chmod +x "$scratch/test-program"

# name, first run, second run, runs expected, status expected
while read -r name first second runs expected; do
  [ -n "$name" ] || continue
  rm -f "$scratch/log"
  bash "$wrapper" "$scratch/test-program" "$scratch/log" "$first" "$second" >"$scratch/out" 2>&1
  code=$?
  ran=$(wc -l <"$scratch/log")
  [ "$ran" -eq "$runs" ] || { echo "FAIL ($name): ran $ran times, not $runs"; status=1; }
  [ "$code" -eq "$expected" ] ||
    { echo "FAIL ($name): status $code, not $expected: $(cat "$scratch/out")"; status=1; }
done <<TABLE
Passes                      pass             -     1 0
PassesThenWineDies          pass-then-segv   pass  2 0
PassesThenWineDiesTwice     pass-then-segv   pass-then-segv 2 139
PassesThenWineDiesThenFails pass-then-segv   fail  2 1
Fails                       fail             pass  1 1
FailsThenWineDies           fail-then-segv   pass  1 139
DiesBeforePassing           segv             pass  1 139
PassesThenAborts            pass-then-abort  pass  1 134
PassesThenExitsWithOne      pass-then-exit-1 pass  1 1
TABLE

[ $status -eq 0 ] && echo "all cases passed"
exit $status
