#include "reporting_file_system.h"

#include "console_output.h"

namespace halvex::console {

Error ReportingFileSystem::Replace(const std::string& from, const std::string& to) {
  if (Error error = ForwardingFileSystem::Replace(from, to)) return error;
  WriteLine(Stream::Output, "Wrote " + to);
  return {};
}

}  // namespace halvex::console
