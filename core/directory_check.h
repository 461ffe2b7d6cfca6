#pragma once

#include <string>
#include <string_view>

#include "platform.h"
#include "install_settings.h"

namespace halvex {

// Refuses, with a sentence naming the directory and the character, a
// directory that the installed files cannot carry faithfully: one holding
// a control character (which would start a line of its own in both files,
// and which no Windows path may hold), or a character that the file
// encoding cannot represent. Runs before anything is written.
// On Windows a directory with double quotes around it is refused too: no
// Windows path can hold one. Spaces at either end are not refused (POSIX
// names may have them); FailureMessage names them when the run fails.
Error CheckDirectories(const InstallSettings& settings);

// Whether the directory is wrapped in double quotes, as Explorer's "Copy as
// path" puts it.
bool HasQuotesAround(std::string_view directory);
// What in the way the directory was typed may be why it cannot be used
// (quotes around it, a space at either end), as the end of a sentence that
// starts by naming it ("has quotes around it: type it without them."), or
// "" when there is nothing of the kind.
std::string TypingTrouble(std::string_view directory);

}  // namespace halvex
