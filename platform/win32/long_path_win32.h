#pragma once

#include <string>

namespace halvex {

// The path as Win32 should see it. Paths that fit MAX_PATH go exactly as
// typed, so Windows' usual handling of them applies; longer ones go in the
// extended-length form of their full path, which also resolves a relative
// directory against the current one.
std::wstring Win32Path(const std::string& path);

}  // namespace halvex
