# Where an exe's bytes go, from its GNU ld map (-Wl,-Map=...): the bytes
# of every input section that reached the output, added up by object file
# (archive members named as "library(member)") and output section. Prints
# "<bytes>\t<object>\t<section>", largest first once sorted.
# Usage: awk -f size_breakdown.awk link.map | sort -rn | head

function hexValue(text,    value, i) {
  value = 0
  text = tolower(substr(text, 3))
  for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
  return value
}

# Only the part after this heading lists what was kept; discarded input
# sections come before it.
/^Linker script and memory map/ { kept = 1; next }
!kept { next }

/^ \.[A-Za-z_]/ {
  fields = split($0, part, " ")
  if (fields >= 4 && part[2] ~ /^0x/ && part[3] ~ /^0x/) {
    section = part[1]; size = part[3]; object = part[4]
  } else if (fields == 1) {
    # A long section name puts address, size and object on the next line.
    section = part[1]
    if ((getline) <= 0) next
    fields = split($0, part, " ")
    if (!(part[1] ~ /^0x/ && part[2] ~ /^0x/)) next
    size = part[2]; object = part[3]
  } else {
    next
  }
  if (section ~ /debug/) next
  sub(/\$.*/, "", section)          # .text$name and .rdata$name count as .text, .rdata
  sub(/^.*\//, "", object)          # no directories
  if (object == "dll") object = "(made by the linker)"  # the base relocations
  bytes[object "\t" section] += hexValue(size)
}

END { for (key in bytes) if (bytes[key] > 0) printf "%d\t%s\n", bytes[key], key }
