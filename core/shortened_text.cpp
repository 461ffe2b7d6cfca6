#include "shortened_text.h"

#include <cstddef>

namespace halvex {

namespace {

// The most characters a text keeps whole.
constexpr std::size_t ShortenedLength = 100;
constexpr char Ellipsis[] = "\xE2\x80\xA6";  // "…" in UTF-8

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The byte offset just after the first `count` characters of `text`.
std::size_t AfterCharacters(std::string_view text, std::size_t count) {
  std::size_t offset = 0;
  for (; offset < text.size(); ++offset) {
    if (StartsCharacter(text[offset]) && count-- == 0) break;
  }
  return offset;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += StartsCharacter(byte);
  return count;
}

}  // namespace

std::string ShortenedInTheMiddle(std::string_view text) {
  const std::size_t count = CharacterCount(text);
  if (count <= ShortenedLength) return std::string(text);
  const std::size_t kept = (ShortenedLength - 1) / 2;
  const std::string_view start = text.substr(0, AfterCharacters(text, kept));
  const std::string_view end = text.substr(AfterCharacters(text, count - kept));
  return std::string(start) + Ellipsis + std::string(end);
}

}  // namespace halvex
