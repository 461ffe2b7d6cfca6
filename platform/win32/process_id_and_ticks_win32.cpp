#include <windows.h>

#include "platform/process_id_and_ticks.h"

namespace halvex {

std::uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

std::uint64_t HighResolutionTicks() {
  LARGE_INTEGER ticks{};
  QueryPerformanceCounter(&ticks);
  return static_cast<std::uint64_t>(ticks.QuadPart);
}

}  // namespace halvex
