#!/bin/sh
# Fails unless the exe imports only DLLs that every Windows has: no
# libgcc, libstdc++ or winpthread DLLs beside it. Any DLL named after the
# exe must not be imported at all: the program loads it when it needs it.
#   check_imports.sh OBJDUMP EXE [DLL LOADED ON DEMAND...]
set -u
objdump=$1
exe=$2
shift 2
allowed='^(KERNEL32|USER32|GDI32|COMDLG32|COMCTL32|SHELL32|SHLWAPI|OLE32|OLEAUT32|UXTHEME|ADVAPI32|MSVCRT)\.DLL$'
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "no imports found in $exe"; exit 1; }
status=0
for dll in $imports; do
  name=$(echo "$dll" | tr '[:lower:]' '[:upper:]')
  if echo "$name" | grep -Eq "$allowed"; then
    echo "ok: $dll"
  else
    echo "not a Windows DLL: $dll"
    status=1
  fi
  for on_demand in "$@"; do
    if [ "$name" = "$(echo "$on_demand" | tr '[:lower:]' '[:upper:]')" ]; then
      echo "imported, so loaded at start: $dll"
      status=1
    fi
  done
done
exit $status
