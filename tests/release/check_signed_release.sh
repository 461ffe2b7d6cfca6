#!/bin/sh
# A release signed with a throwaway certificate: both exes in the zip carry
# a signature that osslsigncode verifies, so the zip holds the signed bytes
# and not the build's; SHA256SUMS is that zip's.
#   check_signed_release.sh RELEASE_SCRIPT
set -eu
release=$1
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/throwaway_certificate.sh"
throwaway_certificate "$work"

"$release" --certificate "$work/certificate.pem" --key "$work/key.pem" --output "$work/out" \
  >"$work/release.log" 2>&1 || { cat "$work/release.log"; exit 1; }
status=0
cd "$work/out"
sha256sum -c SHA256SUMS || status=1
zip=$(ls halvex-setup-*-win32.zip)
for exe in halvex-setup.exe halvex-install.exe; do
  unzip -p "$zip" "$exe" >"$work/$exe"
  if ! osslsigncode verify -in "$work/$exe" -CAfile "$work/certificate.pem" >"$work/verify.log" 2>&1; then
    cat "$work/verify.log"
    echo "$exe in the zip: no signature that verifies"
    status=1
  fi
done
exit $status
