#include <windows.h>

#include "platform/current_root.h"
#include "platform/win32/utf16_win32.h"

namespace halvex {

std::string CurrentRoot() {
  wchar_t root[MAX_PATH];
  const DWORD length = GetFullPathNameW(L"\\", MAX_PATH, root, nullptr);
  return length > 0 && length < MAX_PATH ? FromUtf16(std::wstring_view(root, length)) : "";
}

}  // namespace halvex
