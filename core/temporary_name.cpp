#include "temporary_name.h"

#include <atomic>
#include <string>

#include "platform.h"

namespace halvex {

namespace {

constexpr std::string_view TagStart = TemporaryTagStart;
constexpr std::string_view TagEnd = TemporaryTagEnd;
constexpr std::size_t TagDigits = TemporaryTagDigits;

// MurmurHash3's finaliser: a one-to-one mix in which each input bit
// changes about half of the output bits, so inputs that differ a little
// give tags that differ a lot. 32-bit steps: cheap on a 32-bit processor.
std::uint32_t Mix(std::uint32_t value) {
  value ^= value >> 16;
  value *= 0x85EBCA6Bu;
  value ^= value >> 13;
  value *= 0xC2B2AE35u;
  value ^= value >> 16;
  return value;
}

// Tells apart the tags one process draws within one clock step.
std::atomic<std::uint32_t> tagsDrawn{0};

bool IsTagDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Without substr, which would link an out-of-range error for nothing.
bool StartsWith(std::string_view text, std::string_view start) {
  return text.size() >= start.size() &&
         std::char_traits<char>::compare(text.data(), start.data(), start.size()) == 0;
}

}  // namespace

std::uint32_t NewTemporaryTag() {
  const std::uint64_t now = HighResolutionTicks();
  const std::uint32_t clock =
      Mix(static_cast<std::uint32_t>(now >> 32)) ^ static_cast<std::uint32_t>(now);
  return Mix(Mix(Mix(clock) ^ CurrentProcessId()) + tagsDrawn++);
}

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
