#pragma once

#include <string>
#include <vector>

#include "errors.h"

namespace halvex {

// The names of what `directory` holds, without "." and "..", in no
// particular order, appended to `names`.
Error DirectoryNames(const std::string& directory, std::vector<std::string>& names);

}  // namespace halvex
