#include "process_clock.h"

#include <windows.h>

namespace halvex {

std::uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

// The performance counter: kernel32's finest clock, and cheap to import
// (a std::chrono clock would link more than the rest of the core).
std::uint64_t MonotonicMicroseconds() {
  LARGE_INTEGER ticks{}, frequency{};
  QueryPerformanceCounter(&ticks);
  QueryPerformanceFrequency(&frequency);
  const auto count = static_cast<std::uint64_t>(ticks.QuadPart);
  const auto perSecond = static_cast<std::uint64_t>(frequency.QuadPart);
  // In two parts, so that no product overflows.
  return count / perSecond * 1000000u + count % perSecond * 1000000u / perSecond;
}

void SleepMilliseconds(std::uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace halvex
