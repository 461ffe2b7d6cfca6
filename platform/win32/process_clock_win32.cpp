#include "process_clock.h"

#include <windows.h>

namespace halvex {

// kernel32's own clocks: cheap to import, unlike a std::chrono clock,
// which would link more than the rest of the core.

std::uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

std::uint64_t HighResolutionTicks() {
  LARGE_INTEGER ticks{};
  QueryPerformanceCounter(&ticks);
  return static_cast<std::uint64_t>(ticks.QuadPart);
}

std::uint64_t MonotonicMilliseconds() { return GetTickCount64(); }

void SleepMilliseconds(std::uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace halvex
