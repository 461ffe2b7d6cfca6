#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halvex {

// A text as a message shows it (ShownText), and, when that is more than
// `length` characters (code points, as shown), its start and its end
// around "…", so that a path many thousand characters long still lets
// what follows it be seen. The cuts fall between whole shown characters:
// never inside a name such as "[U+202E]", and never between a letter and
// its combining marks, joiners or variation selectors (a piece gives up
// the whole letter instead), unless a letter carries more of them than
// any writing needs. Each piece keeps at least one character, so a
// shortened text never collapses to "…" alone; a mark that a cut leaves
// without its letter is shown on a dotted circle. A shown text is shown
// unchanged: shortening it again changes nothing.
inline constexpr std::size_t ShortenedLength = 100;
std::string ShortenedInTheMiddle(std::string_view text, std::size_t length = ShortenedLength);

}  // namespace halvex
