#pragma once

#include <string>

#include "errors.h"

namespace halvex {

// The toolbox's build, started in the installer's own working directory.
inline constexpr char BuildCommand[] = "nmake /f Makefile.mak";

// Starts BuildCommand as a process of its own, in a new maximized and
// activated window, and returns at once: nobody waits for it, reads its
// status or captures its output. "nmake" is found by the platform's search
// for programs; a missing one fails with the platform's error.
Error LaunchBuild();

// The directory the build starts in: the installer's current directory
// (empty if the system cannot say).
std::string BuildDirectory();

}  // namespace halvex
