#pragma once

// Time as a run waits on it, behind an interface beside the file system
// and the launcher, so that a test can stand in for the system's clock.
#include <cstdint>

namespace halvex {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since some fixed moment (the system's start, say); never
  // goes back.
  virtual std::uint64_t MonotonicMilliseconds() = 0;
  virtual void Sleep(std::uint32_t milliseconds) = 0;
};

// The system's monotonic clock and sleep.
Clock& SystemClock();

}  // namespace halvex
