#include "platform.h"

#include <windows.h>

#include <optional>

#include "utf16_win32.h"

namespace halvex {

namespace {

// Converts to the ANSI code page, or nothing when some character has no
// exact counterpart there.
std::optional<std::string> ToAnsi(std::string_view utf8) {
  const std::wstring wide = ToUtf16(utf8);
  const UINT codePage = GetACP();
  if (codePage == CP_UTF8) {
    // A system set to UTF-8 holds every character; only a lone surrogate
    // (which came through as U+FFFD) cannot be written as it was given.
    if (wide.find(L'\xFFFD') != std::wstring::npos) return std::nullopt;
    return std::string(utf8);
  }
  return InCodePageExactly(wide, codePage);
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
