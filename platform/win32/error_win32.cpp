#include "platform/error.h"

#include <windows.h>

#include <string_view>
#include <utility>

#include "platform/win32/handles_win32.h"
#include "platform/win32/utf16_win32.h"

namespace halvex {

std::string SystemErrorText(std::uint32_t number) {
  UniqueLocalMemory owned;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is where the
  // pointer to the text goes.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, number, 0, reinterpret_cast<wchar_t*>(owned.Put()), 0, nullptr);
  const auto* buffer = static_cast<const wchar_t*>(owned.Get());
  if (length == 0 || buffer == nullptr) return {};
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.remove_suffix(1);
  }
  return FromUtf16(text);
}

Error LastSystemError(std::string action) { return SystemError(std::move(action), GetLastError()); }

Error LastSystemError(const char* action) {
  // Read before the action's string is made: an allocation may set it.
  const DWORD number = GetLastError();
  return SystemError(action, number);
}

}  // namespace halvex
