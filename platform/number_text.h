#pragma once

#include <cstdint>
#include <string>

namespace halvex {

// `value` in upper-case hexadecimal, at least `digits` long, added at the
// end of `text`, for a message that is being made: no string of their
// own. (printf would do, but links a formatter bigger than the whole core.)
void AppendHexText(std::string& text, std::uint32_t value, int digits);
// `value` in decimal, added at the end of `text` (std::to_string would
// make a string of its own first, and lay out its formatting at every
// call).
void AppendDecimalText(std::string& text, std::uint32_t value);

}  // namespace halvex
