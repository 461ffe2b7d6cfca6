#pragma once

// The process's own id and clocks, as the platform gives them; the
// Clock service (clock.h) is what a run waits by.
#include <cstdint>

namespace halvex {

// What a run needs of the system to tell itself from other runs and to
// wait a bounded time: this process's id, two monotonic clocks and a
// sleep. None of them can fail.
std::uint32_t CurrentProcessId();
// The system's finest monotonic count, in a unit of its own: only for
// telling moments apart.
std::uint64_t HighResolutionTicks();
// Milliseconds since some fixed moment (the system's start, say); never
// goes back.
std::uint64_t MonotonicMilliseconds();
void SleepMilliseconds(std::uint32_t milliseconds);

}  // namespace halvex
