#include "platform.h"

#include <windows.h>

#include <optional>

#include "utf16_win32.h"

namespace halvex {

namespace {

// Converts to the ANSI code page, or nothing when some character has no
// exact counterpart there. WC_NO_BEST_FIT_CHARS stops "Ā" becoming "A";
// the round trip catches what the flag does not.
std::optional<std::string> ToAnsi(std::string_view utf8) {
  const std::wstring wide = ToUtf16(utf8);
  if (wide.empty()) return std::string();
  const UINT codePage = GetACP();
  const int wideSize = static_cast<int>(wide.size());
  if (codePage == CP_UTF8) {
    // A system set to UTF-8 holds every character; only a lone surrogate
    // (which came through as U+FFFD) fails the round trip below.
    if (wide.find(L'\xFFFD') != std::wstring::npos) return std::nullopt;
    return std::string(utf8);
  }
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize,
                                         nullptr, 0, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize, bytes.data(), length,
                      nullptr, &usedDefault);
  if (usedDefault) return std::nullopt;

  const int backLength =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  std::wstring back(static_cast<size_t>(backLength), L'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, back.data(),
                      backLength);
  if (back != wide) return std::nullopt;
  return bytes;
}

}  // namespace

Error EncodeFileText(std::string_view utf8, std::string& bytes) {
  std::optional<std::string> encoded = ToAnsi(utf8);
  if (!encoded) {
    return SystemError("Cannot write \"" + std::string(utf8) + "\" in " + FileTextEncodingName(),
                       ERROR_NO_UNICODE_TRANSLATION);
  }
  bytes += *encoded;
  return {};
}

bool FileTextCanHold(std::string_view utf8Character) { return ToAnsi(utf8Character).has_value(); }

std::string FileTextEncodingName() { return "code page " + std::to_string(GetACP()); }

}  // namespace halvex
