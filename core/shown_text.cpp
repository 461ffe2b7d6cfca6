#include "core/shown_text.h"

#include <cstdint>

#include "platform/number_text.h"
#include "core/utf8_text.h"

namespace halvex {

namespace {

constexpr std::uint32_t ZeroWidthJoiner = 0x200D;

// A character that shows as part of the one before it: a combining mark,
// a joiner or a variation selector.
bool JoinsThePrevious(std::uint32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xE0100 && c <= 0xE01EF) || c == 0x200C || c == ZeroWidthJoiner;
}

bool IsBidirectionalControl(std::uint32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
         c == 0x200F || c == 0x061C;
}

// A character that does not show as itself, or moves what follows it to
// another line.
bool IsControl(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// The widths of the names AppendShown gives: "\xFF" and "[U+202E]" (every
// control and bidirectional control lies below U+10000).
constexpr std::size_t ByteNameWidth = 4;
constexpr std::size_t CodePointNameWidth = 8;

}  // namespace

std::vector<ShownCharacter> ShownCharactersOf(std::string_view text) {
  // Room for the most characters the text can hold, one a byte, cut to
  // those it has at the end: the list never grows.
  std::vector<ShownCharacter> characters(text.size());
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const Utf8Character c = Utf8CharacterAt(text, offset);
    ShownCharacter character;
    character.bytes = text.substr(offset, c.length);
    character.codePoint = c.codePoint;
    offset += c.length;
    if (c.codePoint == NotACodePoint) {
      character.named = true;
      character.width = ByteNameWidth;
    } else if (IsControl(c.codePoint) || IsBidirectionalControl(c.codePoint)) {
      character.named = true;
      character.width = CodePointNameWidth;
    } else if (JoinsThePrevious(c.codePoint)) {
      const bool alone =
          count == 0 || characters[count - 1].named || characters[count - 1].bytes == "\"";
      // Alone, it has a character of its own to go with: the circle.
      character.onDottedCircle = alone;
      character.width = alone ? 2 : 1;
      character.joinsThePrevious = !alone;
    }
    character.joinsTheNext = c.codePoint == ZeroWidthJoiner;
    characters[count++] = character;
  }
  characters.erase(characters.begin() + static_cast<std::ptrdiff_t>(count), characters.end());
  return characters;
}

void AppendShown(std::string& text, const ShownCharacter& character) {
  if (character.codePoint == NotACodePoint) {
    text += "\\x";
    AppendHexText(text, static_cast<unsigned char>(character.bytes[0]), 2);
  } else if (character.named) {
    text += "[U+";
    AppendHexText(text, character.codePoint, 4);
    text += ']';
  } else {
    if (character.onDottedCircle) text += DottedCircle;
    text += character.bytes;
  }
}

std::string ShownText(std::string_view text) {
  std::string shown;
  for (const ShownCharacter& character : ShownCharactersOf(text)) AppendShown(shown, character);
  return shown;
}

}  // namespace halvex
