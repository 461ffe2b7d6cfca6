#pragma once

#include <string>
#include <string_view>

#include "platform/file_encoding.h"
#include "core/install_settings.h"

namespace halvex {

// Refuses, with a sentence naming the directory and the character, a
// directory that the installed files cannot carry faithfully: one holding
// a control character (which would start a line of its own in both files,
// and which no Windows path may hold), or a character that the file
// encoding cannot represent. Runs before anything is written.
// On Windows a directory with double quotes around it is refused too: no
// Windows path can hold one. Spaces at either end are not refused (POSIX
// names may have them); FailureMessage names them when the run fails.
Error CheckTypedDirectories(const InstallSettings& settings, FileEncoding& encoding);

// The sentence that says what in the way the directory was typed may be
// why it cannot be used, naming it as "The Halvex directory" (`which`:
// "Halvex" or "Scilab"), or "" when there is nothing of the kind (whether
// that is why is FailureMessage's to decide):
// double quotes around it, as Explorer's "Copy as path" gives it (it is
// then shown once, as typed: `The Halvex directory "C:\scilab\halvex" has
// double quotes around it: type it without them.`), or a space at either
// end (shown in the message's quotes: `The Halvex directory
// "C:\scilab\halvex " ends with a space: type it without it.`).
std::string TypingSlipSentence(const char* which, std::string_view directory);

}  // namespace halvex
