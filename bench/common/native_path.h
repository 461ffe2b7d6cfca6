#pragma once

#include <string>

namespace bench {

// Paths as the platform's own calls take them, so that the bare baseline
// converts nothing while it is timed.
#ifdef _WIN32
using NativePath = std::wstring;
#define BENCH_NATIVE(text) L##text
#else
using NativePath = std::string;
#define BENCH_NATIVE(text) text
#endif

inline NativePath JoinPath(const NativePath& directory, const NativePath& name) {
#ifdef _WIN32
  return directory + L"\\" + name;
#else
  return directory + "/" + name;
#endif
}

}  // namespace bench
