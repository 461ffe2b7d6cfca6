#pragma once

#include <string>

#include "file_encoding.h"
#include "platform.h"
#include "install_settings.h"

namespace halvex {

// The make include file: the two directories as nmake macros, each with
// forward slashes and as typed.
inline constexpr char PathInclName[] = "Path.incl";

// Where the file goes: the toolbox directory, a separator, the name.
std::string PathInclPath(const InstallSettings& settings);

Error WritePathIncl(const InstallSettings& settings, FileSystem& files, FileEncoding& encoding,
                    RandomSource& random);
// The same, written where `way` leads, as the run found it for the file's
// path: nothing is looked up again.
Error WritePathIncl(const InstallSettings& settings, FileWay way, FileSystem& files,
                    FileEncoding& encoding, RandomSource& random);

}  // namespace halvex
