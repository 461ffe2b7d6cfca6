#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>
#include <string>

#include "platform/error.h"

namespace halvex::console {

enum class Stream { Output, Error };

// The code page in which a file or pipe gets every line of the run, on
// Windows (CP_UTF8 for UTF-8); elsewhere the UTF-8 bytes go out as they
// are, and it is 0. Chosen once, before the run's first line, and handed
// to every line written, so that both streams keep one encoding.
using OutputCodePage = unsigned;

// Chooses that code page for standard output and standard error. `shown`
// holds the texts from outside that the lines may show: the directories,
// the current directory, a stray argument. When every one fits the
// console's output code page (the OEM one where the program has no
// console), that code page, which is how cmd's "for /f" and PowerShell
// read a program's output; the program's own punctuation that it lacks
// then goes in ASCII ("..." for the ellipsis). Otherwise, and when that
// code page is UTF-8 (chcp 65001), UTF-8.
OutputCodePage StandardOutputCodePage(std::initializer_list<std::string_view> shown);

// Writes one line of UTF-8 text and the platform's line end, at once (no
// buffering, so lines on both streams keep their order). On Windows a
// console gets the text as UTF-16; a file or pipe gets it in `codePage`.
// A line that cannot be written whole (a full disk, a closed pipe, no
// stream at all) fails with the platform's error; the program never dies
// of it, and the caller decides what it means.
Error WriteLine(Stream stream, std::string_view text, OutputCodePage codePage);

#ifndef _WIN32
// Fills each of descriptors 0, 1 and 2 that is closed with /dev/null, so
// that no file the program opens later takes its place (and gets the
// output). A stream that was closed still fails every WriteLine, as a
// closed pipe would. Called first thing.
void ReserveStandardDescriptors();
#endif

// The lines of standard output, which the program goes on without: the
// first one that could not be written is kept for the exit status.
class OutputReport {
 public:
  explicit OutputReport(OutputCodePage codePage) : codePage_(codePage) {}

  void Line(std::string_view text) {
    Error error = WriteLine(Stream::Output, text, codePage_);
    if (error && !failure_) failure_ = std::move(error);
  }
  // Each line of `text`, where every line ends with "\n": a text kept
  // whole costs one literal, not a string for each line.
  void Lines(std::string_view text) {
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      Line(text.substr(0, end));
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
  }
  const Error& Failure() const { return failure_; }
  OutputCodePage CodePage() const { return codePage_; }

 private:
  OutputCodePage codePage_;
  Error failure_;
};

}  // namespace halvex::console
