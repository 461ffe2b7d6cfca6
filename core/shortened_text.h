#pragma once

#include <string>
#include <string_view>

namespace halvex {

// A text of more than 100 characters (code points, not bytes) as its start
// and its end around "…", so that a path many thousand characters long
// still lets what follows it be seen in a message.
std::string ShortenedInTheMiddle(std::string_view text);

}  // namespace halvex
