#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/number_text.h"

namespace halvex {

// The temporary file a writer puts beside its target: the target's path,
// ".~", a tag of eight upper-case hexadecimal digits, ".tmp". The pattern
// is exact, so that what a killed run left can be told from anyone else's
// files. The tag is drawn from the run's RandomSource, so that no other
// run is likely to start from the same name. (Inline: its string code then joins the writer's own.)
inline constexpr char TemporaryTagStart[] = ".~";
inline constexpr int TemporaryTagDigits = 8;
inline constexpr char TemporaryTagEnd[] = ".tmp";

inline std::string TemporaryName(const std::string& target, std::uint32_t tag) {
  std::string name = target;
  name += TemporaryTagStart;
  AppendHexText(name, tag, TemporaryTagDigits);
  name += TemporaryTagEnd;
  return name;
}

// Whether `name` (a name in a directory, not a path) is one of the names
// TemporaryName gives for a target named `targetName`.
bool IsTemporaryNameOf(std::string_view name, std::string_view targetName);

}  // namespace halvex
