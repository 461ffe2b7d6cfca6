#include "core/shown_text.h"

#include <cstdint>

#include "platform/hex_text.h"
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

// "[U+202E]", or "\xFF" for a byte that is not UTF-8.
ShownCharacter Named(std::string shown) {
  ShownCharacter character;
  character.width = shown.size();  // ASCII alone
  character.shown = std::move(shown);
  character.named = true;
  return character;
}

}  // namespace

std::vector<ShownCharacter> ShownCharactersOf(std::string_view text) {
  std::vector<ShownCharacter> characters;
  for (std::size_t offset = 0; offset < text.size();) {
    const Utf8Character c = Utf8CharacterAt(text, offset);
    const std::string_view bytes = text.substr(offset, c.length);
    offset += c.length;
    if (c.codePoint == NotACodePoint) {
      characters.push_back(Named("\\x" + HexText(static_cast<unsigned char>(bytes[0]), 2)));
      continue;
    }
    if (IsControl(c.codePoint) || IsBidirectionalControl(c.codePoint)) {
      characters.push_back(Named("[U+" + HexText(c.codePoint, 4) + "]"));
      continue;
    }
    ShownCharacter character;
    character.shown = std::string(bytes);
    character.joinsTheNext = c.codePoint == ZeroWidthJoiner;
    if (JoinsThePrevious(c.codePoint)) {
      const bool alone =
          characters.empty() || characters.back().named || characters.back().shown == "\"";
      if (alone) {
        // It has a character of its own to go with now.
        character.shown = DottedCircle + character.shown;
        character.width = 2;
      } else {
        character.joinsThePrevious = true;
      }
    }
    characters.push_back(std::move(character));
  }
  return characters;
}

std::string ShownText(std::string_view text) {
  std::string shown;
  for (const ShownCharacter& character : ShownCharactersOf(text)) shown += character.shown;
  return shown;
}

}  // namespace halvex
