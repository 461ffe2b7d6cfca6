#!/bin/sh
# scripts/test itself, with a stand-in in the place of each of its steps
# (its HALVEX_TEST_* variables): the summary it ends with and its exit
# status, for each way a pass can end. A suite that fails fails the run,
# the second Wine's too; a pass that this machine cannot run is named as
# skipped, with the reason its step gave, and fails nothing.
#   check_scripts_test.sh SCRIPTS-TEST
set -u
under_test=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

stand_in() {
  printf '#!/bin/sh\n%s\n' "$2" >"$scratch/$1"
  chmod +x "$scratch/$1"
}
stand_in passes 'exit 0'
stand_in fails 'echo "1 test failed"; exit 1'
stand_in root-made 'echo /nowhere/trixie-root'
stand_in no-root 'echo "scripts/debian13-root: not root, so no Debian 13 root" >&2; exit 3'
stand_in root-failed 'echo "Making a root" >&2; echo "scripts/debian13-root: debootstrap failed" >&2; exit 1'
stand_in no-namespace 'echo "Wine 10: no mount namespace for the Debian 13 root"; exit 3'

host_pass="Windows suite, the host's Wine"
second_pass="Windows suite, Wine 10 in a Debian 13 root"
# name, expected exit status, native suite, host's suite, root, second
# suite, the summary's lines after the native suite's (| between lines).
while IFS=';' read -r name expected native host root second lines; do
  [ -n "$name" ] || continue
  HALVEX_TEST_SETUP=$scratch/passes HALVEX_TEST_BUILD=$scratch/passes \
  HALVEX_TEST_NATIVE_SUITE=$scratch/$native HALVEX_TEST_HOST_WINE_SUITE=$scratch/$host \
  HALVEX_TEST_DEBIAN13_ROOT=$scratch/$root HALVEX_TEST_SECOND_WINE_SUITE=$scratch/$second \
    "$under_test" </dev/null >"$scratch/out" 2>&1
  code=$?
  [ "$code" -eq "$expected" ] || { echo "FAIL ($name): exit status $code, not $expected"; status=1; }
  summary=$(sed -n '/^scripts\/test:$/,$p' "$scratch/out")
  wanted=$(printf 'scripts/test:\n%s' "$lines" | sed 's/|/\n/g')
  if [ "$summary" != "$wanted" ]; then
    printf 'FAIL (%s): the summary was\n%s\nnot\n%s\nits whole output:\n%s\n' \
      "$name" "$summary" "$wanted" "$(cat "$scratch/out")"
    status=1
  fi
done <<TABLE
AllPass;0;passes;passes;root-made;passes;  native suite: passed|  $host_pass: passed|  $second_pass: passed
SecondWineFails;1;passes;passes;root-made;fails;  native suite: passed|  $host_pass: passed|  $second_pass: failed
HostWineFails;1;passes;fails;root-made;passes;  native suite: passed|  $host_pass: failed|  $second_pass: passed
NativeFails;1;fails;passes;root-made;passes;  native suite: failed|  $host_pass: passed|  $second_pass: passed
NoRootIsSkipped;0;passes;passes;no-root;fails;  native suite: passed|  $host_pass: passed|  $second_pass: skipped (scripts/debian13-root: not root, so no Debian 13 root)
NoNamespaceIsSkipped;0;passes;passes;root-made;no-namespace;  native suite: passed|  $host_pass: passed|  $second_pass: skipped (Wine 10: no mount namespace for the Debian 13 root)
RootNotMadeFails;1;passes;passes;root-failed;passes;  native suite: passed|  $host_pass: passed|  $second_pass: failed (scripts/debian13-root: debootstrap failed)
TABLE

[ $status -eq 0 ] && echo "all cases passed"
exit $status
