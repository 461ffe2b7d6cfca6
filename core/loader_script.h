#pragma once

#include <string>

#include "file_encoding.h"
#include "platform.h"
#include "install_settings.h"

namespace halvex {

// The loader script that the user runs at the Scilab prompt: it loads the
// toolbox's macros, links its routines, and registers its help and demo.
inline constexpr char LoaderScriptName[] = "halvex.sce";

std::string LoaderScriptPath(const InstallSettings& settings);

Error WriteLoaderScript(const InstallSettings& settings, FileSystem& files, FileEncoding& encoding,
                        RandomSource& random);
// The same, written where `way` leads, as the run found it for the file's
// path: nothing is looked up again.
Error WriteLoaderScript(const InstallSettings& settings, FileWay way, FileSystem& files,
                        FileEncoding& encoding, RandomSource& random);

}  // namespace halvex
