#pragma once

#include <string>

#include "platform/file_encoding.h"
#include "platform/platform.h"
#include "core/file_lines.h"
#include "core/install_settings.h"

namespace halvex {

// The make include file: the two directories as nmake macros, each with
// forward slashes and as typed.
inline constexpr char PathInclName[] = "Path.incl";

// Where the file goes: the toolbox directory, a separator, the name.
std::string PathInclPath(const InstallSettings& settings);

// Its four lines, without line ends. Each value is written in nmake's
// literal form, so that "#", "$", "^" and a final "\" reach the build as
// typed instead of starting a comment, a macro or a continued line.
FileLines PathInclLines(const InstallSettings& settings);

// The file alone, at PathInclPath, its way looked up here (a run writes
// PathInclLines where it found the file's way).
Error WritePathIncl(const InstallSettings& settings, FileSystem& files, FileEncoding& encoding,
                    RandomSource& random);

}  // namespace halvex
