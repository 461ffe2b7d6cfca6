#include "platform/win32/utf16_win32.h"

#include <windows.h>

namespace halvex {

// Each converts in one call, into room for the longest result: a UTF-8
// byte never gives more than one UTF-16 unit (an invalid one gives one
// U+FFFD), and a UTF-16 unit never more than three bytes. Asking for the
// length first would make every conversion two.
std::wstring ToUtf16(std::string_view utf8) {
  std::wstring result;
  AppendUtf16(utf8, result);
  return result;
}

void AppendUtf16(std::string_view utf8, std::wstring& to) {
  if (utf8.empty()) return;
  const std::size_t at = to.size();
  const int size = static_cast<int>(utf8.size());
  to.resize(at + utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, to.data() + at, size);
  to.resize(at + static_cast<std::size_t>(length > 0 ? length : 0));
}

std::string FromUtf16(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  std::string result(utf16.size() * 3, '\0');
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, result.data(),
                                         static_cast<int>(result.size()), nullptr, nullptr);
  result.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return result;
}

// One call each way where the result fits the room given: a single- or
// double-byte code page gives at most two bytes a UTF-16 unit, and the
// way back must give exactly the units it started from.
std::optional<std::string> InCodePageExactly(std::wstring_view utf16, unsigned codePage) {
  if (utf16.empty()) return std::string();
  const int size = static_cast<int>(utf16.size());
  BOOL usedDefault = FALSE;
  std::string bytes(utf16.size() * 2, '\0');
  int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, utf16.data(), size, bytes.data(),
                                   static_cast<int>(bytes.size()), nullptr, &usedDefault);
  if (length <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    // A code page with longer forms (shifts, escapes): sized first.
    usedDefault = FALSE;
    length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, utf16.data(), size, nullptr, 0,
                                 nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return std::nullopt;
    bytes.assign(static_cast<size_t>(length), '\0');
    length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, utf16.data(), size, bytes.data(),
                                 length, nullptr, &usedDefault);
  }
  if (length <= 0 || usedDefault) return std::nullopt;
  bytes.resize(static_cast<size_t>(length));
  // Room for exactly the units it came from: a longer way back fails.
  std::wstring back(utf16.size(), L'\0');
  const int backLength =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, back.data(), size);
  if (backLength != size || back != utf16) return std::nullopt;
  return bytes;
}

}  // namespace halvex
