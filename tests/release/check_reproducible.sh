#!/bin/sh
# Two releases of the sources, each a clean build in a directory of its
# own, made one after the other: the same zip and SHA256SUMS byte for
# byte, with no extra field in any entry, and exes that are also the same
# bytes as this build tree's.
#   check_reproducible.sh RELEASE_SCRIPT SETUP_EXE INSTALL_EXE
set -eu
release=$1
setup_exe=$2
install_exe=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/zip_headers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sources as they are, committed or not, so that the exes can be set
# beside this build tree's (a refused dirty tree has a test of its own).
for run in first second; do
  "$release" --allow-dirty --output "$work/$run" >"$work/$run.log" 2>&1 || { cat "$work/$run.log"; exit 1; }
done
status=0
cd "$work/first"
zip=$(ls halvex-setup-*-win32.zip)
for file in "$zip" SHA256SUMS; do
  cmp "$work/first/$file" "$work/second/$file" || { echo "$file differs between the builds"; status=1; }
done
sha256sum -c SHA256SUMS || status=1
[ "$(cat SHA256SUMS)" = "$(sha256sum "$zip")" ] || { echo "SHA256SUMS lists more than the zip"; status=1; }

# The entries in their fixed order, all with one time.
names=$(unzip -Z1 "$zip")
expected=$(printf '%s\n' halvex-setup.exe halvex-install.exe halvex-setup.txt)
[ "$names" = "$expected" ] || { echo "the zip holds, in this order:"; echo "$names"; status=1; }
times=$(unzip -ZT "$zip" | awk '/^-/ { print $(NF-1) }' | sort -u)
[ "$(echo "$times" | wc -l)" -eq 1 ] || { echo "entry times differ: $times"; status=1; }
# No entry carries an extra field (owner ids, extra times: two machines'
# zips would differ by them), in its local header or the central directory.
headers=$(zip_extra_fields "$zip")
expected=$(for where in local central; do
  for name in halvex-setup.exe halvex-install.exe halvex-setup.txt; do echo "$where $name 0"; done
done)
[ "$headers" = "$expected" ] || { echo "the entries' extra field lengths:"; echo "$headers"; status=1; }

for exe in "$setup_exe" "$install_exe"; do
  unzip -p "$zip" "$(basename "$exe")" | cmp - "$exe" || { echo "$(basename "$exe") differs from $exe"; status=1; }
done
exit $status
