#include "shortened_text.h"

#include <cstdint>
#include <vector>

#include "utf8_text.h"

namespace halvex {

namespace {

constexpr char Ellipsis[] = "\xE2\x80\xA6";                  // "…" in UTF-8
constexpr char PopDirectionalFormatting[] = "\xE2\x80\xAC";  // U+202C
constexpr char PopDirectionalIsolate[] = "\xE2\x81\xA9";     // U+2069

std::vector<Utf8Character> CharactersOf(std::string_view text) {
  std::vector<Utf8Character> characters;
  for (std::size_t offset = 0; offset < text.size();) {
    characters.push_back(Utf8CharacterAt(text, offset));
    offset += characters.back().length;
  }
  return characters;
}

constexpr std::uint32_t ZeroWidthJoiner = 0x200D;

// A character that shows as part of the one before it: a combining mark,
// a joiner or a variation selector.
bool JoinsThePrevious(std::uint32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xE0100 && c <= 0xE01EF) || c == 0x200C || c == ZeroWidthJoiner;
}

// Whether the text may be cut just before character `i`: no mark that
// belongs to the character before goes with it, and no joiner is left at
// the end of what stays before.
bool MayCutBefore(const std::vector<Utf8Character>& characters, std::size_t i) {
  if (i == 0 || i >= characters.size()) return true;
  return !JoinsThePrevious(characters[i].codePoint) &&
         characters[i - 1].codePoint != ZeroWidthJoiner;
}

// `piece` with every bidirectional embedding, override or isolate that it
// leaves open closed at its end, so that none reaches past it into the
// text that follows.
std::string Closed(std::string_view piece) {
  // What is open, innermost last: 'I' an isolate, 'E' an embedding or
  // override. (A string, as the program has one already.)
  std::string open;
  for (const Utf8Character& c : CharactersOf(piece)) {
    const std::uint32_t p = c.codePoint;
    if ((p >= 0x202A && p <= 0x202B) || (p >= 0x202D && p <= 0x202E)) open += 'E';
    if (p >= 0x2066 && p <= 0x2068) open += 'I';
    if (p == 0x202C && !open.empty() && open.back() == 'E') open.pop_back();
    if (p == 0x2069) {
      // Closes its isolate and whatever was opened inside it; a stray one
      // does nothing.
      const std::size_t isolate = open.rfind('I');
      if (isolate != std::string::npos) open.resize(isolate);
    }
  }
  std::string closed(piece);
  for (std::size_t i = open.size(); i-- > 0;) {
    closed += open[i] == 'I' ? PopDirectionalIsolate : PopDirectionalFormatting;
  }
  return closed;
}

}  // namespace

std::string ShortenedInTheMiddle(std::string_view text) {
  const std::vector<Utf8Character> characters = CharactersOf(text);
  const std::size_t count = characters.size();
  if (count <= ShortenedLength) return Closed(text);
  const std::size_t kept = (ShortenedLength - 1) / 2;
  std::size_t startEnd = kept;          // the start keeps characters [0, startEnd)
  std::size_t endStart = count - kept;  // the end keeps [endStart, count)
  while (startEnd > 0 && !MayCutBefore(characters, startEnd)) --startEnd;
  while (endStart < count && !MayCutBefore(characters, endStart)) ++endStart;
  const auto offsetOf = [&](std::size_t i) {
    return i < count ? characters[i].offset : text.size();
  };
  return Closed(text.substr(0, offsetOf(startEnd))) + Ellipsis +
         Closed(text.substr(offsetOf(endStart)));
}

}  // namespace halvex
