#!/bin/sh
# Makes the release zip into a scratch directory, as the package target
# would, and checks what a Windows user unzips: exactly the two programs,
# as built, and the guide, its source's lines each ending in CR LF (no
# README.md, which would overwrite the toolbox's own).
#   check_package.sh CPACK CPACK_CONFIG GUIDE_SOURCE SETUP_EXE INSTALL_EXE
set -eu
cpack=$1
config=$2
guide=$3
setup_exe=$4
install_exe=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$cpack" --config "$config" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
set -- "$work"/*.zip
[ $# -eq 1 ] && [ -f "$1" ] || { echo "not one zip in $work: $*"; exit 1; }
zip=$1

status=0
names=$(unzip -Z1 "$zip" | LC_ALL=C sort)
expected=$(printf '%s\n' halvex-install.exe halvex-setup.exe halvex-setup.txt)
if [ "$names" != "$expected" ]; then
  echo "the zip holds:"; echo "$names"; echo "expected:"; echo "$expected"
  status=1
fi

unzip -p "$zip" halvex-setup.txt >"$work/guide.txt"
tr -d '\r' <"$guide" | sed 's/$/\r/' >"$work/expected-guide.txt"
if ! cmp "$work/guide.txt" "$work/expected-guide.txt"; then
  echo "halvex-setup.txt is not its source with CR LF line endings"
  status=1
fi
for exe in "$setup_exe" "$install_exe"; do
  unzip -p "$zip" "$(basename "$exe")" | cmp - "$exe" || status=1
done
exit $status
