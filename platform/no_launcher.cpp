#include "process_launcher.h"

namespace halvex {

Error NoLauncher::StartMaximized(std::string_view) { return {}; }

std::string NoLauncher::WorkingDirectory() { return {}; }

}  // namespace halvex
