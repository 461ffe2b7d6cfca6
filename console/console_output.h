#pragma once

#include <string_view>

namespace halvex::console {

enum class Stream { Output, Error };

// Writes one line of UTF-8 text and the platform's line end, at once (no
// buffering, so lines on both streams keep their order). On Windows a
// console gets the text as UTF-16; a file or pipe gets the UTF-8 bytes.
// Output that cannot be written is dropped: the exit status still tells
// how the run went.
void WriteLine(Stream stream, std::string_view text);

}  // namespace halvex::console
