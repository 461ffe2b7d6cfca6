#include "reporting_file_system.h"

#include "console_output.h"

namespace halvex::console {

void ReportingFileSystem::Replace(const std::string& from, const std::string& to) {
  ForwardingFileSystem::Replace(from, to);
  WriteLine(Stream::Output, "Wrote " + to);
}

}  // namespace halvex::console
