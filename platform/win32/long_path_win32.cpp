#include "long_path_win32.h"

#include <windows.h>

#include "utf16_win32.h"

namespace halvex {

std::wstring Win32Path(const std::string& path) {
  std::wstring typed = ToUtf16(path);
  const DWORD needed = GetFullPathNameW(typed.c_str(), 0, nullptr, nullptr);
  if (needed < MAX_PATH) return typed;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(typed.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return typed;
  full.resize(length);
  if (full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace halvex
