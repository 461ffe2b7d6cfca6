# Sourced: zip_extra_fields ZIP prints, for each entry of ZIP as its bytes
# hold it, "local NAME EXTRA" from its local header and "central NAME EXTRA"
# from the central directory, EXTRA being the length of the entry's extra
# field (where zip keeps owner ids and extra times; -X leaves it empty).
# An entry that defers its sizes to a data descriptor is printed as such.

# Little-endian numbers of 2 and 4 bytes at an offset of file $1.
zip_u16() {
  set -- $(od -An -tu1 -j "$2" -N2 "$1")
  echo $(($1 + $2 * 256))
}
zip_u32() {
  set -- $(od -An -tu1 -j "$2" -N4 "$1")
  echo $(($1 + $2 * 256 + $3 * 65536 + $4 * 16777216))
}
zip_text() {
  dd if="$1" bs=1 skip="$2" count="$3" 2>/dev/null
}

zip_extra_fields() {
  offset=0
  while [ "$(zip_u32 "$1" $offset)" -eq 67324752 ]; do # PK\3\4
    flags=$(zip_u16 "$1" $((offset + 6)))
    size=$(zip_u32 "$1" $((offset + 18)))
    name_length=$(zip_u16 "$1" $((offset + 26)))
    extra_length=$(zip_u16 "$1" $((offset + 28)))
    name=$(zip_text "$1" $((offset + 30)) "$name_length")
    if [ $((flags & 8)) -ne 0 ]; then
      echo "local $name has a data descriptor"
      return
    fi
    echo "local $name $extra_length"
    offset=$((offset + 30 + name_length + extra_length + size))
  done
  while [ "$(zip_u32 "$1" $offset)" -eq 33639248 ]; do # PK\1\2
    name_length=$(zip_u16 "$1" $((offset + 28)))
    extra_length=$(zip_u16 "$1" $((offset + 30)))
    comment_length=$(zip_u16 "$1" $((offset + 32)))
    echo "central $(zip_text "$1" $((offset + 46)) "$name_length") $extra_length"
    offset=$((offset + 46 + name_length + extra_length + comment_length))
  done
}
