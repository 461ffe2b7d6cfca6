#include "platform/process_launcher.h"

namespace halvex {

Error NoLauncher::StartMaximized(std::string_view) { return {}; }

Result<std::string> NoLauncher::WorkingDirectory() {
  return {{}, Error::Refusal("No build is started, so it runs nowhere.")};
}

bool NoLauncher::StartsRealProcesses() const { return false; }

}  // namespace halvex
