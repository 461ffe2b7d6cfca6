#include <windows.h>

#include <optional>

#include "platform/win32/code_page_encoding_win32.h"
#include "platform/joined_text.h"
#include "platform/number_text.h"
#include "platform/win32/utf16_win32.h"

namespace halvex {

namespace {

// Converts to the code page, or nothing when some character has no exact
// counterpart there.
std::optional<std::string> InCodePage(std::string_view utf8, unsigned codePage) {
  const std::wstring wide = ToUtf16(utf8);
  if (codePage == CP_UTF8) {
    // UTF-8 holds every character; only a lone surrogate (which came
    // through as U+FFFD) cannot be written as it was given.
    if (wide.find(L'\xFFFD') != std::wstring::npos) return std::nullopt;
    return std::string(utf8);
  }
  return InCodePageExactly(wide, codePage);
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') return false;
  }
  return true;
}

bool KeepsAscii(unsigned codePage) {
  std::string ascii(0x7F, '\0');  // U+0001 to U+007F
  for (std::size_t i = 0; i < ascii.size(); ++i) ascii[i] = static_cast<char>(i + 1);
  const std::optional<std::string> encoded = InCodePage(ascii, codePage);
  return encoded && *encoded == ascii;
}

}  // namespace

CodePageEncoding::CodePageEncoding(unsigned codePage)
    : codePage_(codePage), keepsAscii_(KeepsAscii(codePage)) {}

// Most lines of the installed files are ASCII, and so are most paths.
Error CodePageEncoding::Encode(std::string_view utf8, std::string& bytes) {
  if (keepsAscii_ && IsAscii(utf8)) {
    bytes.append(utf8);
    return {};
  }
  std::optional<std::string> encoded = InCodePage(utf8, codePage_);
  if (!encoded) {
    return SystemError(Joined({"Cannot write \"", utf8, "\" in ", Name()}),
                       ERROR_NO_UNICODE_TRANSLATION);
  }
  bytes += *encoded;
  return {};
}

bool CodePageEncoding::CanHold(std::string_view utf8Character) {
  return InCodePage(utf8Character, codePage_).has_value();
}

std::string CodePageEncoding::Name() {
  std::string name = "code page ";
  AppendDecimalText(name, codePage_);
  return name;
}

FileEncoding& SystemFileEncoding() {
  static CodePageEncoding encoding(GetACP());
  return encoding;
}

}  // namespace halvex
