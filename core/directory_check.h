#pragma once

#include "platform.h"
#include "install_settings.h"

namespace halvex {

// Refuses, with a sentence naming the directory and the character, a
// directory that the installed files cannot carry faithfully: one holding
// a control character (which would start a line of its own in both files,
// and which no Windows path may hold), or a character that the file
// encoding cannot represent. Runs before anything is written.
Error CheckDirectories(const InstallSettings& settings);

}  // namespace halvex
