#pragma once

#include <string>
#include <vector>

#include "platform/error.h"

namespace halvex {

// The names the directory open as `directory` holds, without "." and "..",
// in no particular order; `shown` names it in a failure.
Result<std::vector<std::string>> ListDirectoryNames(int directory, const std::string& shown);

}  // namespace halvex
