#include "process_clock.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace halvex {

namespace {

std::uint64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(getpid()); }

std::uint64_t HighResolutionTicks() { return MonotonicNanoseconds(); }

std::uint64_t MonotonicMilliseconds() { return MonotonicNanoseconds() / 1000000u; }

void SleepMilliseconds(std::uint32_t milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000u),
                static_cast<long>(milliseconds % 1000u) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace halvex
