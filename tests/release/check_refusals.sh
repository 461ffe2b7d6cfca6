#!/bin/sh
# What the release refuses before it builds anything: each case is run in
# a fresh clone of the commit checked out in the sources (or in a copy of
# it without git of its own) and must end with the given status, say why in the given
# line (a tool's own messages may follow an "OpenSSL" line, indented), make
# no zip and leave the tree without a build/ directory.
#   check_refusals.sh SOURCE_DIR
set -eu
source=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/throwaway_certificate.sh"
throwaway_certificate "$work"
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$work/other-key.pem" 2>/dev/null
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -aes256 -pass pass:secret \
  -out "$work/locked-key.pem" 2>/dev/null
echo wrong >"$work/wrong-password"

git clone -q "$source" "$work/clone"
mkdir "$work/export"
git -C "$work/clone" archive HEAD | tar -x -C "$work/export"
# The same copy inside a repository of something else.
git init -q "$work/other"
git -C "$work/other" -c user.name=Other -c user.email=other@example.invalid \
  commit -q --allow-empty -m "Something else"
mkdir "$work/other/nested"
git -C "$work/clone" archive HEAD | tar -x -C "$work/other/nested"

# case | tree (clone, dirty clone, export, export in another repository) | environment | arguments | status | line
status=0
while IFS='|' read -r name tree environment arguments expected_status line; do
  [ -n "$name" ] || continue
  case $tree in
    dirty) dir=$work/clone; echo "# changed" >>"$dir/CMakeLists.txt" ;;
    export) dir=$work/export ;;
    nested) dir=$work/other/nested ;;
    *) dir=$work/clone ;;
  esac
  line=$(printf '%s' "$line" | sed "s|@TREE@|$dir|g; s|@WORK@|$work|g")
  arguments=$(printf '%s' "$arguments" | sed "s|@WORK@|$work|g")
  actual_status=0
  # shellcheck disable=SC2086
  env $environment "$dir/scripts/release" $arguments --output "$work/out" \
    >"$work/stdout" 2>"$work/stderr" || actual_status=$?
  git -C "$work/clone" checkout -q -- CMakeLists.txt

  [ "$actual_status" = "$expected_status" ] ||
    { echo "$name: exit status $actual_status, not $expected_status"; status=1; }
  case $line in
    "scripts/release: OpenSSL"* | *"--password-file FILE:") said=$(head -n 1 "$work/stderr") ;;
    *) said=$(cat "$work/stderr") ;;
  esac
  [ "$said" = "$line" ] || { echo "$name: said"; cat "$work/stderr"; echo "$name: not"; echo "$line"; status=1; }
  [ ! -s "$work/stdout" ] || { echo "$name: printed"; cat "$work/stdout"; status=1; }
  [ ! -e "$work/out" ] || { echo "$name: made $(ls "$work/out")"; status=1; rm -rf "$work/out"; }
  [ ! -e "$dir/build" ] || { echo "$name: made $dir/build"; status=1; rm -rf "$dir/build"; }
done <<'CASES'
EpochThatIsNoNumber|clone|SOURCE_DATE_EPOCH=garbage||1|scripts/release: SOURCE_DATE_EPOCH="garbage" is not a time the release can carry: it must be a whole number of seconds since 1970 from 315532800 (1980-01-01) to the present
EpochBelowZero|clone|SOURCE_DATE_EPOCH=-5||1|scripts/release: SOURCE_DATE_EPOCH="-5" is not a time the release can carry: it must be a whole number of seconds since 1970 from 315532800 (1980-01-01) to the present
EpochBefore1980|clone|SOURCE_DATE_EPOCH=315532799||1|scripts/release: SOURCE_DATE_EPOCH="315532799" is not a time the release can carry: it must be a whole number of seconds since 1970 from 315532800 (1980-01-01) to the present
EpochInTheFuture|clone|SOURCE_DATE_EPOCH=99999999999||1|scripts/release: SOURCE_DATE_EPOCH="99999999999" is not a time the release can carry: it must be a whole number of seconds since 1970 from 315532800 (1980-01-01) to the present
EpochWithAFraction|clone|SOURCE_DATE_EPOCH=1700000000.5||1|scripts/release: SOURCE_DATE_EPOCH="1700000000.5" is not a time the release can carry: it must be a whole number of seconds since 1970 from 315532800 (1980-01-01) to the present
ChangesNotCommitted|dirty|||1|scripts/release: the working tree has changes that are not committed (see git status): commit them, or give --allow-dirty for a zip named as made from them (halvex-setup-<version>-dirty-win32.zip)
NoGitAndNoEpoch|export|||1|scripts/release: @TREE@ is not a git checkout, so there is no commit to date the release by: set SOURCE_DATE_EPOCH to the sources' time (seconds since 1970)
NoGitOfItsOwnAndNoEpoch|nested|||1|scripts/release: @TREE@ is not a git checkout, so there is no commit to date the release by: set SOURCE_DATE_EPOCH to the sources' time (seconds since 1970)
NoJobs|clone||--jobs 0|2|scripts/release: --jobs "0" is not a number of parallel build jobs (a whole number from 1)
JobsThatAreNoNumber|clone||--jobs many|2|scripts/release: --jobs "many" is not a number of parallel build jobs (a whole number from 1)
KeyNotTheCertificates|clone||--certificate @WORK@/certificate.pem --key @WORK@/other-key.pem|1|scripts/release: the key in "@WORK@/other-key.pem" is not the private key of the certificate in "@WORK@/certificate.pem" (their public keys differ)
KeyWithAPasswordNotGiven|clone||--certificate @WORK@/certificate.pem --key @WORK@/locked-key.pem|1|scripts/release: the private key in "@WORK@/locked-key.pem" is protected by a password: give it with --password-file FILE:
KeyWithAWrongPassword|clone||--certificate @WORK@/certificate.pem --key @WORK@/locked-key.pem --password-file @WORK@/wrong-password|1|scripts/release: OpenSSL cannot open the private key in "@WORK@/locked-key.pem" (not a PEM key, or not the password in "@WORK@/wrong-password"):
CertificateThatIsNoCertificate|clone||--certificate @WORK@/key.pem --key @WORK@/key.pem|1|scripts/release: OpenSSL reads no certificate in "@WORK@/key.pem" (it takes PEM, "-----BEGIN CERTIFICATE-----"):
CertificateThatIsMissing|clone||--certificate @WORK@/missing.pem --key @WORK@/key.pem|1|scripts/release: "@WORK@/missing.pem" is not a file that can be read
CASES
exit $status
