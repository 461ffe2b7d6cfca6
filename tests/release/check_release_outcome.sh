#!/bin/sh
# A release that gets as far as the build, made in a fresh clone of the
# commit checked out in the sources, one case of the table below: what it
# says on stderr (whole lines; a tool's own messages may follow, indented),
# its exit status and the files it leaves in its output directory.
#   check_release_outcome.sh SOURCE_DIR VERSION CASE
set -eu
source=$1
version=$2
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
listener=""
trap '[ -z "$listener" ] || kill "$listener"; rm -rf "$work"' EXIT
. "$here/throwaway_certificate.sh"
git clone -q "$source" "$work/clone"

expires() {
  openssl x509 -in "$1" -noout -enddate | sed 's/^notAfter=//'
}
signing_warning() {
  echo "scripts/release: warning: no --timestamp: the signatures carry only their signing time (the release's, $(date -u -d "@$(git -C "$source" log -1 --format=%ct)" '+%Y-%m-%d %H:%M:%S UTC')), so Windows stops accepting them when the certificate expires ($(expires "$1"))"
}

case $case_name in
  TimeStampServiceThatNeverAnswers)
    # A service on 127.0.0.1 that takes each connection and never answers;
    # the release gets 3 seconds for it instead of 60.
    throwaway_certificate "$work"
    perl -MIO::Socket::INET -e '
      my $server = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 5)
        or die "no listener: $!";
      open(my $port, ">", $ARGV[0]) or die; print $port $server->sockport, "\n"; close $port;
      my @held; while (my $client = $server->accept) { push @held, $client }' "$work/port.tmp" &
    listener=$!
    while [ ! -s "$work/port.tmp" ]; do
      kill -0 "$listener" || exit 1
      sleep 0.1
    done
    url=http://127.0.0.1:$(cat "$work/port.tmp")/
    environment=HALVEX_TIMESTAMP_LIMIT=3
    arguments="--certificate $work/certificate.pem --key $work/key.pem --timestamp $url"
    expected_status=1
    expected_lines="scripts/release: the time-stamp service $url did not answer within 3 seconds; no zip was made"
    expected_files=""
    ;;
  SignatureThatDoesNotVerify)
    # Signed with a certificate whose issuer neither it nor the system
    # holds: osslsigncode signs, and the chain cannot be verified.
    throwaway_issued_certificate "$work"
    environment=""
    arguments="--certificate $work/issued.pem --key $work/issued-key.pem"
    expected_status=1
    expected_lines="$(signing_warning "$work/issued.pem")
scripts/release: the signature of halvex-setup.exe does not verify: its certificate does not lead to a certificate authority this machine trusts (the file of --certificate holds the certificate, then the intermediate certificates of its chain); no zip was made:"
    expected_files=""
    ;;
  ChangesAllowed)
    echo "# changed" >>"$work/clone/CMakeLists.txt"
    environment=""
    arguments="--allow-dirty"
    expected_status=0
    expected_lines=""
    expected_files="SHA256SUMS
halvex-setup-$version-dirty-win32.zip"
    ;;
  *)
    echo "no case $case_name"
    exit 1
    ;;
esac

actual_status=0
# shellcheck disable=SC2086
env $environment "$work/clone/scripts/release" $arguments --output "$work/out" \
  >"$work/stdout" 2>"$work/stderr" || actual_status=$?
status=0
[ "$actual_status" = "$expected_status" ] ||
  { echo "exit status $actual_status, not $expected_status"; status=1; }
said=$(grep -v '^  ' "$work/stderr" || true)
[ "$said" = "$expected_lines" ] ||
  { echo "it said:"; cat "$work/stderr"; echo "and not:"; echo "$expected_lines"; status=1; }
files=$(ls "$work/out" 2>/dev/null || true)
[ "$files" = "$expected_files" ] ||
  { echo "it left in its output directory:"; echo "$files"; echo "and not:"; echo "$expected_files"; status=1; }
if [ -n "$expected_files" ]; then
  (cd "$work/out" && sha256sum -c SHA256SUMS >/dev/null) || { echo "SHA256SUMS does not check"; status=1; }
  printf '%s\n' "$work/out/halvex-setup-$version-dirty-win32.zip" "$work/out/SHA256SUMS" |
    cmp -s - "$work/stdout" || { echo "it printed:"; cat "$work/stdout"; status=1; }
fi
exit $status
