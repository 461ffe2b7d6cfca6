#pragma once

// The names a directory holds, as the platform lists them.
#include <string>
#include <vector>

#include "platform/error.h"

namespace halvex {

// The names of what `directory` holds, without "." and "..", in no
// particular order.
Result<std::vector<std::string>> ListDirectoryNames(const std::string& directory);

}  // namespace halvex
