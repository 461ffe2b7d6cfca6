#include "program_start.h"

namespace halvex::console {

bool IsChildOfTheShell(std::uint32_t parentProcessId, std::uint32_t shellProcessId) {
  return shellProcessId != 0 && parentProcessId == shellProcessId;
}

}  // namespace halvex::console
