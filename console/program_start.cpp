#include "console/program_start.h"

namespace halvex::console {

bool IsChildOfTheShell(std::uint32_t parentProcessId, std::uint32_t shellProcessId) {
  return shellProcessId != 0 && parentProcessId == shellProcessId;
}

bool StartedByExplorer(const StartFacts& facts) {
  if (facts.parentProcessId == 0 || !facts.parentCreatedBefore || !facts.aloneOnItsConsole) {
    return false;
  }
  return facts.parentIsExplorer || IsChildOfTheShell(facts.parentProcessId, facts.shellProcessId);
}

}  // namespace halvex::console
