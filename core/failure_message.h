#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "install_settings.h"

namespace halvex {

// What the user is told of a failed run, in the window's message box and
// on halvex-install's error line alike, as a few sentences: first what went
// wrong in the user's terms, then the platform's line (what was being done,
// its number and description, unchanged), then what was and was not
// written, and, for a build that could not start, what to do.
//
// A missing toolbox directory is told apart from other failures of the
// first file by looking at the directory once the run has failed.
std::vector<std::string> FailureMessage(const Error& error, const InstallSettings& settings);

// The platform's line alone, as a sentence: what was being done (shortened
// as below), the number, the description. A refusal is its own sentence.
std::string PlatformSentence(const Error& error);

// The sentences as one text: each on a line of its own with a blank line
// between (for a message box), or side by side (for one line).
std::string JoinedParagraphs(const std::vector<std::string>& sentences);
std::string JoinedLine(const std::vector<std::string>& sentences);

// A text of more than ShortenedLength characters (code points, not bytes)
// as its start and its end around "…", so that a path many thousand
// characters long still lets what follows it be seen.
inline constexpr std::size_t ShortenedLength = 100;
std::string ShortenedInTheMiddle(std::string_view text);

}  // namespace halvex
