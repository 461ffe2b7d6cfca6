#!/bin/sh
# The post-link step, given an exe that is already signed, refuses it with
# a message that says why, and leaves it as it was (its signature still
# verifies).
#   check_post_link_refusal.sh SET_LOAD_CONFIG_SCRIPT EXE LINK_MAP
set -eu
script=$1
exe=$2
map=$3
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/throwaway_certificate.sh"
throwaway_certificate "$work"
osslsigncode sign -certs "$work/certificate.pem" -key "$work/key.pem" -h sha256 \
  -in "$exe" -out "$work/signed.exe" >"$work/sign.log" 2>&1 || { cat "$work/sign.log"; exit 1; }
cp "$work/signed.exe" "$work/before.exe"

status=0
if sh "$script" "$work/signed.exe" "$map" 2>"$work/message"; then
  echo "the signed exe was accepted"
  status=1
fi
expected="$work/signed.exe: already signed (it has a certificate table); a change to its header would break the signature: sign it after this step, not before"
[ "$(cat "$work/message")" = "$expected" ] || { echo "message:"; cat "$work/message"; status=1; }
cmp "$work/before.exe" "$work/signed.exe" || { echo "the signed exe was changed"; status=1; }
osslsigncode verify -in "$work/signed.exe" -CAfile "$work/certificate.pem" >/dev/null 2>&1 ||
  { echo "its signature no longer verifies"; status=1; }
exit $status
