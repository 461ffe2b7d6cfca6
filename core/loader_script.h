#pragma once

#include <string>

#include "platform/file_encoding.h"
#include "platform/platform.h"
#include "core/file_lines.h"
#include "core/install_settings.h"

namespace halvex {

// The loader script that the user runs at the Scilab prompt: it loads the
// toolbox's macros, links its routines, and registers its help and demo.
inline constexpr char LoaderScriptName[] = "halvex.sce";

std::string LoaderScriptPath(const InstallSettings& settings);

// Its 33 lines, without line ends. Only line 3 varies: the toolbox
// directory with forward slashes, as a Scilab string literal. The Scilab
// directory plays no part.
FileLines LoaderScriptLines(const InstallSettings& settings);

// The file alone, at LoaderScriptPath, its way looked up here (a run
// writes LoaderScriptLines where it found the file's way).
Error WriteLoaderScript(const InstallSettings& settings, FileSystem& files, FileEncoding& encoding,
                        RandomSource& random);

}  // namespace halvex
