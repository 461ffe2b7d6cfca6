#!/bin/sh
# scripts/debian13-root where a step fails, with stand-ins for debootstrap
# and unshare in front of PATH, in a scratch copy of the script (its root
# goes into the copy's build/): each failure names its own step, in the
# last line, and leaves no part of a root behind; a machine without a
# mount namespace gets the one-line skip (exit 3).
#   check_debian13_root.sh SCRIPTS-DEBIAN13-ROOT
set -u
original=$1
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: scripts/debian13-root stops before any step"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/tree/scripts" "$scratch/bin"
cp "$original" "$scratch/tree/scripts/debian13-root"
status=0

# debootstrap: makes part of a root, then ends as $DEBOOTSTRAP says.
cat >"$scratch/bin/debootstrap" <<'STANDIN'
#!/bin/sh
mkdir -p "$3/etc" "$3/usr/bin" && : >"$3/usr/bin/half-made"
[ "$DEBOOTSTRAP" = fails ] && { echo "E: no archive" >&2; exit 1; }
exit 0
STANDIN
# unshare: the namespace probe ("unshare ... true") and the installation
# each end as $UNSHARE says.
cat >"$scratch/bin/unshare" <<'STANDIN'
#!/bin/sh
for last; do :; done
case $UNSHARE in
  refused) echo "unshare: unshare failed: Operation not permitted" >&2; exit 1 ;;
  install-fails) [ "$last" = true ] && exit 0; exit 6 ;;
  lists-fail) [ "$last" = true ] && exit 0; exit 5 ;;
esac
STANDIN
chmod +x "$scratch/bin/debootstrap" "$scratch/bin/unshare"

# name, debootstrap, unshare, exit status, the last line's start
while IFS=';' read -r name debootstrap unshare expected said; do
  [ -n "$name" ] || continue
  DEBOOTSTRAP=$debootstrap UNSHARE=$unshare PATH="$scratch/bin:$PATH" \
    "$scratch/tree/scripts/debian13-root" >"$scratch/out" 2>"$scratch/err"
  code=$?
  last=$(tail -n 1 "$scratch/err")
  case $last in
    *"no Debian archive for"*) echo "$last"; exit 77 ;;  # nothing to make a root from
  esac
  [ "$code" -eq "$expected" ] || { echo "FAIL ($name): exit status $code, not $expected"; status=1; }
  case $last in
    "$said"*) ;;
    *) echo "FAIL ($name): said \"$last\", not \"$said…\""; status=1 ;;
  esac
  [ ! -s "$scratch/out" ] || { echo "FAIL ($name): printed a root: $(cat "$scratch/out")"; status=1; }
  left=$(ls "$scratch/tree/build" 2>/dev/null | grep -v '^trixie-root.log$')
  [ -z "$left" ] || { echo "FAIL ($name): left $left in build/"; status=1; }
done <<TABLE
NoMountNamespace;succeeds;refused;3;scripts/debian13-root: no mount namespace here (unshare --mount: unshare: unshare failed: Operation not permitted)
DebootstrapFails;fails;install-fails;1;scripts/debian13-root: debootstrap of Debian 13 from
PackageListsFail;succeeds;lists-fail;1;scripts/debian13-root: the new root could not read Debian 13's package lists
InstallFails;succeeds;install-fails;1;scripts/debian13-root: installing Wine and its tools in the new root failed
TABLE

[ $status -eq 0 ] && echo "all cases passed"
exit $status
