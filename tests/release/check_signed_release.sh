#!/bin/sh
# Two releases signed with one throwaway certificate and no time stamp,
# each made in a fresh clone of the commit checked out in the sources:
# both warn that an untime-stamped signature ends with the certificate, and
# give the same zip and SHA256SUMS byte for byte (the signing time is the
# commit's); both exes in the zip carry a signature that osslsigncode
# verifies, so the zip holds the signed bytes and not the build's.
#   check_signed_release.sh SOURCE_DIR
set -eu
source=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/throwaway_certificate.sh"
throwaway_certificate "$work"

commit_time=$(git -C "$source" log -1 --format=%ct)
expires=$(openssl x509 -in "$work/certificate.pem" -noout -enddate | sed 's/^notAfter=//')
warning="scripts/release: warning: no --timestamp: the signatures carry only their signing time (the release's, $(date -u -d "@$commit_time" '+%Y-%m-%d %H:%M:%S UTC')), so Windows stops accepting them when the certificate expires ($expires)"

status=0
for run in first second; do
  git clone -q "$source" "$work/$run-clone"
  "$work/$run-clone/scripts/release" --certificate "$work/certificate.pem" --key "$work/key.pem" \
    --output "$work/$run" >"$work/$run.log" 2>"$work/$run.messages" ||
    { cat "$work/$run.log" "$work/$run.messages"; exit 1; }
  [ "$(cat "$work/$run.messages")" = "$warning" ] ||
    { echo "the $run release said:"; cat "$work/$run.messages"; status=1; }
done

cd "$work/first"
zip=$(ls halvex-setup-*-win32.zip)
for file in "$zip" SHA256SUMS; do
  cmp "$work/first/$file" "$work/second/$file" || { echo "$file differs between the releases"; status=1; }
done
sha256sum -c SHA256SUMS || status=1
for exe in halvex-setup.exe halvex-install.exe; do
  unzip -p "$zip" "$exe" >"$work/$exe"
  if ! osslsigncode verify -in "$work/$exe" -CAfile "$work/certificate.pem" >"$work/verify.log" 2>&1; then
    cat "$work/verify.log"
    echo "$exe in the zip: no signature that verifies"
    status=1
  fi
done
exit $status
