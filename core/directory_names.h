#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvex {

// The names of what `directory` holds, without "." and "..", in no
// particular order, appended to `names`. Returns 0, or the platform's
// error number.
std::uint32_t DirectoryNames(const std::string& directory, std::vector<std::string>& names);

}  // namespace halvex
