#!/bin/sh
# Runs the shipped exe under Wine with its calls into Windows' DLLs traced
# (WINEDEBUG=+relay) and fails unless it locks the DLL search to System32,
# SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32), before it does
# anything of its own: the exe's earlier calls may only be the C runtime's
# start-up. A window program is ended once it has created its window.
#   check_dll_lock_first.sh WINE_EXEC OBJDUMP EXE until-exit|until-window [ARGUMENT...]
set -u
wine_exec=$1
objdump=$2
exe=$3
mode=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The exe's own code lies in [ImageBase, ImageBase + SizeOfImage).
base=$("$objdump" -p "$exe" | awk '$1 == "ImageBase" { print $2 }')
size=$("$objdump" -p "$exe" | awk '$1 == "SizeOfImage" { print $2 }')

# The calls of the trace on standard input made by the exe's own code, in
# order, without the process, the thread and the return address: lines of
# the exe's process ("0020:0024:Call KERNEL32.SetDefaultDllDirectories(
# 00000800) ret=00401a2b"; its process is the one traced first) whose
# return address lies in the exe. Wine's own background processes, when
# this program is the one that starts them, trace into the same file, and
# their exes lie at the same addresses.
own_calls() {
  process=$(head -n 1 "$work/trace" | grep -o -E '^[0-9a-f]+:')
  [ -n "$process" ] || return 0
  awk -v base=$((0x$base)) -v end=$((0x$base + 0x$size)) -v process="$process" '
    index($0, process) == 1 && /:Call / && match($0, /ret=[0-9a-f]+$/) {
      ret = 0; hex = tolower(substr($0, RSTART + 4, RLENGTH - 4))
      for (i = 1; i <= length(hex); i++) ret = ret * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1
      if (ret >= base && ret < end) { sub(/^.*:Call /, ""); sub(/ ret=[0-9a-f]+$/, ""); print }
    }'
}

WINEDEBUG=+pid,+relay "$wine_exec" "$exe" "$@" </dev/null >"$work/output" 2>"$work/trace" &
pid=$!
if [ "$mode" = until-window ]; then
  waited=0
  while kill -0 "$pid" 2>/dev/null &&
    ! grep "Call user32.CreateWindowExW(" "$work/trace" | own_calls | grep -q .; do
    waited=$((waited + 1))
    [ "$waited" -lt 1200 ] || break
    sleep 0.05
  done
  kill "$pid" 2>/dev/null
fi
wait "$pid" 2>/dev/null

own_calls <"$work/trace" >"$work/calls"

# What the C runtime's start-up calls before main() or wWinMain().
startup='^(msvcrt\.|ntdll\.RtlInitializeCriticalSection\(|KERNEL32\.(SetUnhandledExceptionFilter|GetModuleHandle[AW]|GetProcAddress|GetStartupInfo[AW]|GetCommandLine[AW]|VirtualQuery|VirtualProtect|InitializeCriticalSection|EnterCriticalSection|LeaveCriticalSection|TlsGetValue|Sleep)\()'
lock='^(KERNEL32|KERNELBASE)\.SetDefaultDllDirectories\(00000800\)'
[ -s "$work/calls" ] || { echo "no call of $exe was traced"; head -20 "$work/trace"; exit 1; }
line=$(grep -n -E "$lock" "$work/calls" | head -1 | cut -d: -f1)
if [ -z "$line" ]; then
  echo "$exe never calls SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)"
  exit 1
fi
before=$(head -n $((line - 1)) "$work/calls" | grep -v -E "$startup" | head -5)
if [ -n "$before" ]; then
  echo "$exe does this before it locks the DLL search:"
  echo "$before"
  exit 1
fi
echo "the DLL search is locked at call $line, after the C runtime's start-up only"
