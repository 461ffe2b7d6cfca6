#pragma once

#include <string>
#include <vector>

#include "core/install_run.h"
#include "platform/platform.h"

namespace halvex {

// What the user is told of a failed run, in the window's message box and
// on halvex-install's error line alike, as a few sentences: first what went
// wrong in the user's terms, then the platform's line (what was being done,
// its number and description, unchanged), then what was and was not
// written, and, for a build that could not start, what to do. Every text
// from outside (a directory, a path, the system's description) is shown as
// ShownText shows it, and a long one shortened; a slip of typing around
// the toolbox directory (quotes, spaces) is said first, in its own terms.
//
// Made from the outcome alone, whose error's kind and step say why the
// run stopped, as the run learned it, and which carries what the message
// names (the directory, the lock file, a link's file, where the build
// runs): nothing is looked at again, nothing asked of the system.
//
// Its last sentence says what to do; where that is to choose another
// directory, it says how, as `chosenIn` lets the user choose one.
enum class ChosenIn { Window, CommandLine };
std::vector<std::string> FailureMessage(const InstallOutcome& outcome,
                                        ChosenIn chosenIn = ChosenIn::Window);

// How a message names a toolbox directory: quoted (and shortened where
// long), or, for an empty one, which the system takes as the root of the
// current drive, as that root in words: `"" (empty, so the root of drive
// C:)`, where `root` is that root as CurrentRoot gives it.
std::string NamedDirectory(const std::string& directory, const std::string& root);

// The sentence that tells where a toolbox directory that is not there
// comes from.
std::string MissingDirectoryAdvice(ChosenIn chosenIn);

// The platform's line alone, as a sentence: what was being done (shortened
// as below), the number, the description (shown as ShownText shows it). A
// refusal is its own sentence.
std::string PlatformSentence(const Error& error);

// The sentences as one text: each on a line of its own with a blank line
// between (for a message box), or side by side (for one line).
std::string JoinedParagraphs(const std::vector<std::string>& sentences);
std::string JoinedLine(const std::vector<std::string>& sentences);

}  // namespace halvex
