#!/bin/sh
# Fails unless the exe imports only DLLs that every Windows has: no
# libgcc, libstdc++ or winpthread DLLs beside it.
set -u
objdump=$1
exe=$2
allowed='^(KERNEL32|USER32|GDI32|COMDLG32|COMCTL32|SHELL32|SHLWAPI|OLE32|OLEAUT32|UXTHEME|ADVAPI32|MSVCRT)\.DLL$'
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "no imports found in $exe"; exit 1; }
status=0
for dll in $imports; do
  if echo "$dll" | tr '[:lower:]' '[:upper:]' | grep -Eq "$allowed"; then
    echo "ok: $dll"
  else
    echo "not a Windows DLL: $dll"
    status=1
  fi
done
exit $status
