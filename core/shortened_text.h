#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halvex {

// A text of more than ShortenedLength characters (code points, not bytes;
// a byte that is not valid UTF-8 counts as one) as its start and its end
// around "…", so that a path many thousand characters long still lets what
// follows it be seen in a message. No cut parts a letter from its
// combining marks, joiners or variation selectors (a piece gives up the
// whole letter instead), and each piece, long or short, closes the
// bidirectional embeddings, overrides and isolates it leaves open, so that
// none turns the rest of the message round.
inline constexpr std::size_t ShortenedLength = 100;
std::string ShortenedInTheMiddle(std::string_view text);

}  // namespace halvex
