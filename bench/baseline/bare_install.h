#pragma once

#include <string_view>

#include "bench/common/native_path.h"

namespace bench {

// The least an installer can do to replace one file safely, done with the
// platform's calls alone: create `temporary` new, write the bytes, flush
// them to the disk, close it, and move it over `target` in one step.
// Returns false at the first call that fails.
bool ReplaceFileBare(const NativePath& temporary, const NativePath& target, std::string_view bytes);

// The two files of an installation, each replaced as above, in `directory`.
bool InstallBare(const NativePath& directory, std::string_view pathIncl,
                 std::string_view loaderScript);

}  // namespace bench
