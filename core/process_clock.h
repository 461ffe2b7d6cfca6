#pragma once

#include <cstdint>

namespace halvex {

// What a run needs of the system to tell itself from other runs and to
// wait a bounded time: this process's id, a monotonic clock and a sleep.
// None of them can fail.
std::uint32_t CurrentProcessId();

// Microseconds since some fixed moment (the system's start, say): never
// goes back, and counts in steps of a microsecond or less.
std::uint64_t MonotonicMicroseconds();

void SleepMilliseconds(std::uint32_t milliseconds);

}  // namespace halvex
