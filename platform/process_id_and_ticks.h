#pragma once

// The two facts of the system that the system's random source mixes.
// Neither can fail.
#include <cstdint>

namespace halvex {

std::uint32_t CurrentProcessId();
// The system's finest monotonic count, in a unit of its own: only for
// telling moments apart.
std::uint64_t HighResolutionTicks();

}  // namespace halvex
