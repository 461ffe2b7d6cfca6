#include "core/shortened_text.h"

#include <vector>

#include "core/shown_text.h"

namespace halvex {

namespace {

constexpr char Ellipsis[] = "\xE2\x80\xA6";  // "…" in UTF-8

// The most marks a cut looks past for a letter's start: more than any
// writing puts on one letter (Unicode's stream-safe texts allow 30), so
// that a text made of marks alone is still cut.
constexpr std::size_t MostMarksOfALetter = 30;

// Whether the text may be cut just before character `i`: no mark that
// belongs to the character before goes with it, and no joiner is left at
// the end of what stays before.
bool MayCutBefore(const std::vector<ShownCharacter>& characters, std::size_t i) {
  if (i == 0 || i >= characters.size()) return true;
  return !characters[i].joinsThePrevious && !characters[i - 1].joinsTheNext;
}

void AppendShown(std::string& text, const std::vector<ShownCharacter>& characters, std::size_t from,
                 std::size_t to) {
  for (std::size_t i = from; i < to; ++i) AppendShown(text, characters[i]);
}

}  // namespace

std::string ShortenedInTheMiddle(std::string_view text, std::size_t length) {
  const std::vector<ShownCharacter> characters = ShownCharactersOf(text);
  const std::size_t count = characters.size();
  std::size_t width = 0;
  for (const ShownCharacter& character : characters) width += character.width;
  std::string shortened;
  if (width <= length) {
    AppendShown(shortened, characters, 0, count);
    return shortened;
  }

  // Each piece takes whole characters up to its share of the length, and
  // at least one.
  const std::size_t share = length > 1 ? (length - 1) / 2 : 0;
  std::size_t startEnd = 0;  // the start keeps characters [0, startEnd)
  for (std::size_t taken = 0;
       startEnd < count && (startEnd == 0 || taken + characters[startEnd].width <= share);) {
    taken += characters[startEnd++].width;
  }
  std::size_t endStart = count;  // the end keeps [endStart, count)
  for (std::size_t taken = 0;
       endStart > startEnd &&
       (endStart == count || taken + characters[endStart - 1].width <= share);) {
    taken += characters[--endStart].width;
  }
  // Moved to a letter's edge, where there is one near, keeping a
  // character in each piece.
  for (std::size_t i = startEnd, looked = 0; i > 1 && looked < MostMarksOfALetter; ++looked) {
    if (MayCutBefore(characters, i)) break;
    if (MayCutBefore(characters, --i)) startEnd = i;
  }
  for (std::size_t i = endStart, looked = 0; i + 1 < count && looked < MostMarksOfALetter;
       ++looked) {
    if (MayCutBefore(characters, i)) break;
    if (MayCutBefore(characters, ++i)) endStart = i;
  }
  AppendShown(shortened, characters, 0, startEnd);
  shortened += Ellipsis;
  // A mark cut from its letter gets a circle of its own.
  if (endStart < count && characters[endStart].joinsThePrevious) {
    shortened += DottedCircle;
  }
  AppendShown(shortened, characters, endStart, count);
  return shortened;
}

}  // namespace halvex
