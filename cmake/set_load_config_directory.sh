#!/bin/sh
# Points a 32-bit exe's load configuration data directory at the program's
# `_load_config_used` and brings the PE checksum up to date. The GNU ld of
# Debian 12 (2.40) leaves that entry empty, and Windows then never sees the
# structure; an entry that a newer ld filled in itself is left as it is.
# A signed exe is refused: changing its header would break its signature,
# so signing comes after this step (scripts/release).
#   set_load_config_directory.sh EXE LINK_MAP
set -eu
exe=$1
map=$2

# Little-endian fields of the file (od reads in the host's order, which
# for the machines this builds on is little-endian too).
u16() { od -An -tu2 -j "$1" -N2 "$exe" | tr -d ' '; }
u32() { od -An -tu4 -j "$1" -N4 "$exe" | tr -d ' '; }
put32() {
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($2 & 255)) $(($2 >> 8 & 255)) \
    $(($2 >> 16 & 255)) $(($2 >> 24 & 255)))" |
    dd of="$exe" bs=1 seek="$1" conv=notrunc status=none
}

pe=$(u32 60)  # e_lfanew
[ "$(u32 "$pe")" -eq 17744 ] || { echo "$exe: not a PE file" >&2; exit 1; }  # "PE\0\0"
[ "$(u16 $((pe + 24)))" -eq 267 ] || { echo "$exe: not PE32" >&2; exit 1; }   # 0x10b
directory=$((pe + 24 + 96 + 10 * 8))  # IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG
checksum=$((pe + 24 + 64))
certificates=$((pe + 24 + 96 + 4 * 8))  # IMAGE_DIRECTORY_ENTRY_SECURITY
if [ "$(u32 "$certificates")" -ne 0 ] || [ "$(u32 $((certificates + 4)))" -ne 0 ]; then
  echo "$exe: already signed (it has a certificate table); a change to its header would" \
       "break the signature: sign it after this step, not before" >&2
  exit 1
fi
[ "$(u32 "$directory")" -eq 0 ] || exit 0

address=$(awk '$2 == "_load_config_used" && $1 ~ /^0x/ { print $1; exit }' "$map")
[ -n "$address" ] || { echo "$exe: no _load_config_used in $map" >&2; exit 1; }
rva=$((address - $(u32 $((pe + 24 + 28)))))  # minus ImageBase

# The structure's own Size field, found through the section table: the
# data directory gives the same size (64 here, the size that the PE format
# asks of x86 images for Windows XP and earlier).
sections=$(u16 $((pe + 6)))
header=$((pe + 24 + $(u16 $((pe + 20)))))
offset=""
i=0
while [ "$i" -lt "$sections" ]; do
  s=$((header + 40 * i))
  start=$(u32 $((s + 12)))
  if [ "$rva" -ge "$start" ] && [ "$rva" -lt $((start + $(u32 $((s + 16))))) ]; then
    offset=$((rva - start + $(u32 $((s + 20)))))
  fi
  i=$((i + 1))
done
[ -n "$offset" ] || { echo "$exe: _load_config_used lies in no section" >&2; exit 1; }

put32 "$directory" "$rva"
put32 $((directory + 4)) "$(u32 "$offset")"

# The PE checksum: the file's 16-bit words summed with end-around carry,
# the checksum field left out, plus the file's length.
length=$(wc -c <"$exe")
sum=$(od -An -v -tu2 "$exe" | awk -v skip=$((checksum / 2)) '
  { for (i = 1; i <= NF; i++) {
      if (n != skip && n != skip + 1) { s += $i; s = (s % 65536) + int(s / 65536) }
      n++ } }
  END { print s }')
put32 "$checksum" $((sum + length))
