#include "temporary_name.h"

#include <atomic>

#include "hex_text.h"
#include "process_clock.h"

namespace halvex {

namespace {

constexpr std::string_view TagStart = ".~";
constexpr std::string_view TagEnd = ".tmp";
constexpr std::size_t TagDigits = 8;

// SplitMix64's finaliser: each input bit changes about half of the output
// bits, so inputs that differ a little give tags that differ a lot.
std::uint64_t Mix(std::uint64_t value) {
  value ^= value >> 30;
  value *= 0xBF58476D1CE4E5B9u;
  value ^= value >> 27;
  value *= 0x94D049BB133111EBu;
  value ^= value >> 31;
  return value;
}

// Tells apart the tags one process draws within one clock step.
std::atomic<std::uint32_t> tagsDrawn{0};

bool IsTagDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::string TemporaryName(const std::string& target, std::uint32_t tag) {
  std::string name = target;
  name.append(TagStart);
  name += HexText(tag, static_cast<int>(TagDigits));
  name.append(TagEnd);
  return name;
}

std::uint32_t NewTemporaryTag() {
  const std::uint64_t here = (std::uint64_t{CurrentProcessId()} << 32) | tagsDrawn++;
  return static_cast<std::uint32_t>(Mix(Mix(MonotonicMicroseconds()) ^ here) >> 32);
}

bool IsTemporaryNameOf(std::string_view name, std::string_view targetName) {
  if (name.size() != targetName.size() + TagStart.size() + TagDigits + TagEnd.size()) return false;
  if (name.substr(0, targetName.size()) != targetName) return false;
  name.remove_prefix(targetName.size());
  if (name.substr(0, TagStart.size()) != TagStart) return false;
  name.remove_prefix(TagStart.size());
  for (std::size_t i = 0; i < TagDigits; ++i) {
    if (!IsTagDigit(name[i])) return false;
  }
  return name.substr(TagDigits) == TagEnd;
}

}  // namespace halvex
