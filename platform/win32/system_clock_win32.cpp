#include <windows.h>

#include "platform/clock.h"

namespace halvex {

namespace {

// kernel32's own clock: cheap to import, unlike a std::chrono clock,
// which would link more than the rest of the core.
class TickCountClock final : public Clock {
 public:
  std::uint64_t MonotonicMilliseconds() override { return GetTickCount64(); }
  void Sleep(std::uint32_t milliseconds) override { ::Sleep(milliseconds); }
};

// Made before the program runs (it holds nothing to set up), so that no
// caller checks first whether it has been made yet, as for an object
// made at its first use.
TickCountClock clock;

}  // namespace

Clock& SystemClock() { return clock; }

}  // namespace halvex
