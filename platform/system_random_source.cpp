#include <atomic>

#include "platform/process_id_and_ticks.h"
#include "platform/random_source.h"

namespace halvex {

namespace {

// MurmurHash3's finaliser: a one-to-one mix in which each input bit
// changes about half of the output bits, so inputs that differ a little
// give numbers that differ a lot. 32-bit steps: cheap on a 32-bit
// processor.
std::uint32_t Mix(std::uint32_t value) {
  value ^= value >> 16;
  value *= 0x85EBCA6Bu;
  value ^= value >> 13;
  value *= 0xC2B2AE35u;
  value ^= value >> 16;
  return value;
}

class TicksAndProcessId final : public RandomSource {
 public:
  std::uint32_t Draw() override {
    const std::uint64_t now = HighResolutionTicks();
    const std::uint32_t clock =
        Mix(static_cast<std::uint32_t>(now >> 32)) ^ static_cast<std::uint32_t>(now);
    return Mix(Mix(Mix(clock) ^ CurrentProcessId()) + drawn_++);
  }

 private:
  // Tells apart the numbers one process draws within one clock step.
  std::atomic<std::uint32_t> drawn_{0};
};

}  // namespace

RandomSource& SystemRandomSource() {
  static TicksAndProcessId source;
  return source;
}

}  // namespace halvex
