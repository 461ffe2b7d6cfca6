#pragma once

// The names a directory holds, as the platform lists them.
#include <string>
#include <vector>

#include "error.h"

namespace halvex {

// The names of what `directory` holds, without "." and "..", in no
// particular order, appended to `names`.
Error ListDirectoryNames(const std::string& directory, std::vector<std::string>& names);

}  // namespace halvex
