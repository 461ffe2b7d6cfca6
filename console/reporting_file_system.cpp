#include "reporting_file_system.h"

namespace halvex::console {

Error ReportingFileSystem::Replace(const std::string& from, const std::string& to) {
  if (Error error = ForwardingFileSystem::Replace(from, to)) return error;
  report_.Line("Wrote " + to);
  return {};
}

}  // namespace halvex::console
