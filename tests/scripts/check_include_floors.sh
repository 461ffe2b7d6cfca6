#!/bin/sh
# The floors between the layers, as the build keeps them: each row plants
# one file with one include in an otherwise empty tree and expects the
# check to pass it, or to stop and name the file, the include and why.
#
#   check_include_floors.sh <cmake> <include_floors.cmake>
set -u
cmake=$1 check=$2
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

# file | include | expected: "ok" or the reason's words
while IFS='|' read -r file included expected; do
  [ -n "$file" ] || continue
  tree=$scratch/tree
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  printf '#include "%s"\n' "$included" >"$tree/$file"
  # The included file where the compiler would find it: from the root, or
  # from the including file's folder for a path that steps up; a bare name
  # (the generated version header) is in no source folder.
  case $included in
    */*)
      case $included in
        *../*) made=$tree/$(dirname "$file")/$included ;;
        *) made=$tree/$included ;;
      esac
      mkdir -p "$(dirname "$made")" && : >"$made" ;;
  esac
  "$cmake" -DROOT="$tree" -P "$check" >"$scratch/out" 2>&1
  status=$?
  if [ "$expected" = ok ]; then
    if [ $status -ne 0 ]; then
      echo "FAIL: $file including $included was refused:"; cat "$scratch/out"
      failures=$((failures + 1))
    fi
  else
    # cmake folds its message's lines: join them before looking.
    said=$(tr -s ' \n' '  ' <"$scratch/out")
    case $said in
      *"$file: #include \"$included\": $expected"*) ;;
      *)
        echo "FAIL: $file including $included: expected \"$expected\", got:"; cat "$scratch/out"
        failures=$((failures + 1)) ;;
    esac
  fi
done <<'ROWS'
core/a.cpp|core/b.h|ok
core/a.cpp|platform/file_system.h|ok
core/a.cpp|platform/win32/utf16_win32.h|the core includes one platform's own header
core/a.h|platform/posix/descriptor_posix.h|the core includes one platform's own header
core/a.cpp|console/command_line.h|the core includes a layer above it
core/a.cpp|error.h|not named from the source root
window/a_win32.cpp|../platform/win32/lock_name_win32.h|not named from the source root
core/a.cpp|./core/b.h|not named from the source root
platform/clock.h|platform/error.h|ok
platform/clock.h|platform/win32/handles_win32.h|the services' interface includes one platform's own header
platform/clock.h|core/install_run.h|the platform layer includes a layer above it
platform/win32/a_win32.cpp|platform/win32/b_win32.h|ok
platform/win32/a_win32.cpp|platform/posix/descriptor_posix.h|one platform's code includes the other's
platform/posix/a_posix.cpp|core/line_writer.h|the platform layer includes a layer above it
window/a_win32.cpp|platform/win32/utf16_win32.h|ok
window/a_win32.cpp|platform/win32/lock_name_win32.h|a header private to the platform layer
program/a_win32.cpp|platform/win32/system_library_win32.h|ok
console/a_win32.cpp|platform/win32/handles_win32.h|ok
console/a.cpp|platform/win32/utf16_win32.h|a Windows header in code that is not Windows-only
console/a.cpp|window/form1_controls.h|the console includes the window's code
window/a_win32.cpp|console/command_line.h|the window includes the console's code
window/a_win32.cpp|tests/support/test_files.h|the product includes a test's or the benchmark's header
console/a.cpp|halvex_version.h|ok
ROWS

[ $failures -eq 0 ] || { echo "$failures row(s) failed"; exit 1; }
echo "every row as expected"
