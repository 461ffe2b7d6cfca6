#!/bin/sh
# A release into an output directory that already holds another version's
# zip, an older zip of this version, and a SHA256SUMS with a line for each:
# only this version's zip and its line are replaced, the rest stays byte
# for byte. And --help prints the help on stdout and exits 0.
#   check_output_kept.sh SOURCE_DIR VERSION
set -eu
source=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q "$source" "$work/clone"
status=0

help_status=0
"$work/clone/scripts/release" --help >"$work/help" 2>"$work/help-errors" || help_status=$?
[ "$help_status" = 0 ] || { echo "--help: exit status $help_status, not 0"; status=1; }
[ ! -s "$work/help-errors" ] || { echo "--help said on stderr:"; cat "$work/help-errors"; status=1; }
head -n 1 "$work/help" | grep -q '^usage: scripts/release ' ||
  { echo "--help printed:"; cat "$work/help"; status=1; }
grep -q -- '--output DIR' "$work/help" || { echo "--help does not name --output"; status=1; }

out=$work/out
mkdir "$out"
other=halvex-setup-0.0.1-win32.zip
ours=halvex-setup-$version-win32.zip
printf 'another version\n' >"$out/$other"
printf 'an older build of this version\n' >"$out/$ours"
printf 'notes kept beside the release\n' >"$out/NOTES.txt"
(cd "$out" && sha256sum "$other" "$ours") >"$out/SHA256SUMS"
other_line=$(head -n 1 "$out/SHA256SUMS")
cp "$out/$other" "$work/other-before"

run_status=0
"$work/clone/scripts/release" --output "$out" >"$work/stdout" 2>"$work/stderr" || run_status=$?
[ "$run_status" = 0 ] || { echo "exit status $run_status"; cat "$work/stderr"; exit 1; }
files=$(ls "$out")
expected_files="NOTES.txt
SHA256SUMS
$other
$ours"
[ "$files" = "$expected_files" ] ||
  { echo "it left:"; echo "$files"; echo "and not:"; echo "$expected_files"; status=1; }
cmp -s "$work/other-before" "$out/$other" || { echo "$other was changed"; status=1; }
expected_sums="$other_line
$(cd "$out" && sha256sum "$ours")"
[ "$(cat "$out/SHA256SUMS")" = "$expected_sums" ] ||
  { echo "SHA256SUMS holds:"; cat "$out/SHA256SUMS"; echo "and not:"; echo "$expected_sums"; status=1; }
(cd "$out" && grep " $ours\$" SHA256SUMS | sha256sum -c - >/dev/null) ||
  { echo "the new line does not check"; status=1; }
exit $status
