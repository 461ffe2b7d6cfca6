#pragma once

#include <string_view>
#include <utility>

#include "error.h"

namespace halvex::console {

enum class Stream { Output, Error };

// Writes one line of UTF-8 text and the platform's line end, at once (no
// buffering, so lines on both streams keep their order). On Windows a
// console gets the text as UTF-16; a file or pipe gets it in the console's
// output code page (the OEM one where the program has no console), which
// is how cmd's "for /f" and PowerShell read a program's output, and a line
// with a character that code page lacks in UTF-8, which loses nothing.
// Elsewhere the UTF-8 bytes go out as they are.
// A line that cannot be written whole (a full disk, a closed pipe, no
// stream at all) fails with the platform's error; the program never dies
// of it, and the caller decides what it means.
Error WriteLine(Stream stream, std::string_view text);

#ifndef _WIN32
// Fills each of descriptors 0, 1 and 2 that is closed with /dev/null, so
// that no file the program opens later takes its place (and gets the
// output). A stream that was closed still fails every WriteLine, as a
// closed pipe would. Called first thing.
void ReserveStandardDescriptors();
#endif

// Whether the program's console is its own, with nothing else on it and
// reading from it and writing to it: what a double-click in Explorer
// gives, where the window closes as soon as the program ends. Never on
// POSIX.
bool AloneOnItsConsole();

// Waits until the user presses Enter on the console.
void WaitForEnter();

// The lines of standard output, which the program goes on without: the
// first one that could not be written is kept for the exit status.
class OutputReport {
 public:
  void Line(std::string_view text) {
    Error error = WriteLine(Stream::Output, text);
    if (error && !failure_) failure_ = std::move(error);
  }
  const Error& Failure() const { return failure_; }

 private:
  Error failure_;
};

}  // namespace halvex::console
