#include "platform/win32/long_path_win32.h"

#include <windows.h>

#include "platform/win32/utf16_win32.h"

namespace halvex {

std::wstring Win32Path(std::string_view path) {
  std::wstring typed = ToUtf16(path);
  if (GetFullPathNameW(typed.c_str(), 0, nullptr, nullptr) < MAX_PATH) return typed;
  std::wstring full;
  if (!FullPathOf(typed, full)) return typed;
  MakeExtendedLength(full);
  return full;
}

bool FullPathOf(const std::wstring& path, std::wstring& full) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return false;
  full.assign(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, &full[0], nullptr);
  if (length == 0) return false;
  if (length >= needed) {
    // The path grew between the two calls (the current directory changed
    // meanwhile): a failure with a number of its own, since the walk takes
    // a last error of 0 for success.
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  full.resize(length);
  return true;
}

void MakeExtendedLength(std::wstring& full) {
  if (StartsWith(full, L"\\\\?\\")) return;
  // "\\server" becomes "\\?\UNC\server"; a drive's path gains the prefix.
  const bool unc = StartsWith(full, L"\\\\");
  full.replace(0, unc ? 2 : 0, unc ? L"\\\\?\\UNC\\" : L"\\\\?\\");
}

std::wstring WithoutExtendedLengthPrefix(std::wstring_view path) {
  std::wstring shown(path);
  // "\\?\UNC\server" keeps its first two separators, "\\?\C:\x" none.
  if (StartsWith(path, L"\\\\?\\UNC\\")) {
    shown.erase(2, 6);
  } else if (StartsWith(path, L"\\\\?\\")) {
    shown.erase(0, 4);
  }
  return shown;
}

std::wstring PlainFormOf(std::wstring_view path) {
  std::wstring plain = WithoutExtendedLengthPrefix(path);
  if (plain.size() == path.size()) return plain;
  std::wstring full;
  if (!FullPathOf(plain, full)) full.clear();  // then no name is the same
  return full == plain ? plain : std::wstring(path);
}

}  // namespace halvex
