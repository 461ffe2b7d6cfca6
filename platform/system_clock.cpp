#include "clock.h"

#include "process_clock.h"

namespace halvex {

namespace {

// The platform's own clock functions, as a service.
class ProcessClock final : public Clock {
 public:
  std::uint64_t MonotonicMilliseconds() override { return halvex::MonotonicMilliseconds(); }
  void Sleep(std::uint32_t milliseconds) override { SleepMilliseconds(milliseconds); }
};

}  // namespace

Clock& SystemClock() {
  static ProcessClock clock;
  return clock;
}

}  // namespace halvex
