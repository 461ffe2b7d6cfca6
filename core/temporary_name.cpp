#include "core/temporary_name.h"

#include <string>

namespace halvex {

namespace {

constexpr std::string_view TagStart = TemporaryTagStart;
constexpr std::string_view TagEnd = TemporaryTagEnd;
constexpr std::size_t TagDigits = TemporaryTagDigits;

bool IsTagDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Without substr, which would link an out-of-range error for nothing.
bool StartsWith(std::string_view text, std::string_view start) {
  return text.size() >= start.size() &&
         std::char_traits<char>::compare(text.data(), start.data(), start.size()) == 0;
}

}  // namespace

bool IsTemporaryNameOf(std::string_view name, std::string_view targetName) {
  if (name.size() != targetName.size() + TagStart.size() + TagDigits + TagEnd.size()) return false;
  for (const std::string_view part : {targetName, TagStart}) {
    if (!StartsWith(name, part)) return false;
    name.remove_prefix(part.size());
  }
  for (std::size_t i = 0; i < TagDigits; ++i) {
    if (!IsTagDigit(name[i])) return false;
  }
  name.remove_prefix(TagDigits);
  return StartsWith(name, TagEnd);  // and ends there: the sizes add up
}

}  // namespace halvex
