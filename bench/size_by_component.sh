#!/bin/sh
# Where the bytes of the product exes go, by component, as a Markdown
# table with a column for each exe. The exes are a build with -g and
# HALVEX_KEEP_SYMBOLS=ON (debug information changes no byte of code or
# data; scripts/bench checks that the sections are the shipped exes'
# sizes). Code is split by the source file that each range of its line
# table names: after link-time optimisation a product function holds the
# library code inlined into it, and the line table still says which bytes
# came from which header. Data, imports, resources, relocations and the
# headers are counted by section; "padding" is what the file alignment
# adds to them.
#   size_by_component.sh OBJDUMP SOURCE_ROOT EXE...
set -eu
objdump=$1
root=$2
shift 2

# The product's sources by file name, for the rows that name a file
# without its folder (a compilation unit's own file).
sources=$(cd "$root" && find core platform window console program -type f -name '*.[ch]*' \
  | awk -F/ '{ print $NF "\t" $1 "/" }')

breakdown() {  # <exe>: prints "<component>\t<bytes>"
  exe=$1
  {
    printf '%s\n' "$sources" | sed 's/^/source\t/'
    "$objdump" -h "$exe" | awk '$1 ~ /^[0-9]+$/ && $2 !~ /debug/ { print "section", $2, $3 }'
    "$objdump" -p "$exe" | awk '/^SizeOfHeaders/ { print "headers", $2 }'
    "$objdump" --dwarf=decodedline "$exe" 2>/dev/null
  } | awk -v root="$root/" '
    function hex(text,    value, i) {
      value = 0; text = tolower(text); sub(/^0x/, "", text)
      for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
      return value
    }
    function component(path) {
      if (path ~ /\/include\/c\+\+\//) return "C++ library, inlined and instantiated"
      if (index(path, root) == 1) {
        path = substr(path, length(root) + 1)
        sub(/\/.*/, "/", path)
        return "product code: " path
      }
      if (path ~ /^\/usr\/(i686-w64-mingw32|share\/mingw-w64)\/include\//) return "Windows and C headers, inlined"
      if (path !~ /\// && (path in folder)) return "product code: " folder[path]
      return "mingw-w64 runtime and libgcc"
    }
    function aligned(bytes) { return int((bytes + 511) / 512) * 512 }
    $1 == "source" { split($0, part, "\t"); folder[part[2]] = part[3]; next }
    $1 == "section" { size[$2] = hex($3); next }
    $1 == "headers" { headers = hex($2); next }
    # A full path, printed before the rows of a file it names again.
    /^[^ ]+:$/ && $0 !~ /^Contents/ {
      path = substr($0, 1, length($0) - 1)
      base = path; sub(/.*\//, "", base)
      full[base] = path
      next
    }
    $3 ~ /^0x/ && ($2 ~ /^[0-9]+$/ || $2 == "-") {
      address = hex($3)
      if (have && address >= previous) code[previousComponent] += address - previous
      have = ($2 != "-")
      previous = address
      previousComponent = component(($1 in full) ? full[$1] : $1)
      next
    }
    END {
      attributed = 0
      for (name in code) { print name "\t" code[name]; attributed += code[name] }
      print "code without a line table: import thunks, assembly stubs, alignment\t" size[".text"] - attributed
      print "constant data (.rdata): texts, tables, vtables\t" size[".rdata"]
      print "writable data (.data)\t" size[".data"] + size[".tls"]
      print "import tables (.idata)\t" size[".idata"]
      print "resources (.rsrc): icon, manifest, version\t" size[".rsrc"]
      print "base relocations (.reloc), for ASLR\t" size[".reloc"]
      print "headers\t" headers
      # The file as shipped: the headers, then each section with contents,
      # both in whole 512-byte blocks (the stripped exe has nothing else).
      counted = headers; file_bytes = aligned(headers)
      for (name in size) {
        if (name == ".bss") continue
        counted += size[name]; file_bytes += aligned(size[name])
      }
      print "padding to the 512-byte file alignment\t" file_bytes - counted
      print "total\t" file_bytes
    }'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
header='| Component'
rule='|---'
column=0
for exe in "$@"; do
  column=$((column + 1))
  breakdown "$exe" >"$work/$column"
  name=$(basename "$exe")
  header="$header | $name"
  rule="$rule|---:"
done
echo "$header |"
echo "$rule|"
# One row a component, in the order of the first exe's sizes, the total
# last.
cat "$work"/[0-9]* | awk -F'\t' '$1 != "total" { print $1 }' | sort -u >"$work/names"
awk -F'\t' -v columns="$column" -v work="$work" '
  function grouped(number,    text) {
    text = sprintf("%d", number)
    while (text ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", text)
    return text
  }
  BEGIN {
    for (c = 1; c <= columns; c++) {
      file = work "/" c
      while ((getline line < file) > 0) { split(line, part, "\t"); bytes[part[1], c] = part[2] }
    }
  }
  { names[++n] = $0 }
  END {
    # Largest first by the first column, a plain insertion sort.
    for (i = 2; i <= n; i++) {
      name = names[i]; j = i - 1
      while (j >= 1 && bytes[names[j], 1] + 0 < bytes[name, 1] + 0) { names[j + 1] = names[j]; j-- }
      names[j + 1] = name
    }
    for (i = 1; i <= n; i++) {
      row = "| " names[i]
      for (c = 1; c <= columns; c++) row = row " | " grouped(bytes[names[i], c] + 0)
      print row " |"
    }
    row = "| **total (the file)**"
    for (c = 1; c <= columns; c++) row = row " | **" grouped(bytes["total", c] + 0) "**"
    print row " |"
  }' "$work/names"
