#include "reporting_services.h"

namespace halvex::console {

Error ReportingFileSystem::Replace(WritableFile& file, HeldDirectory& directory,
                                   const std::string& from, const std::string& to) {
  if (Error error = ForwardingFileSystem::Replace(file, directory, from, to)) return error;
  report_.Line("Wrote " + directory.PathOf(to));
  return {};
}

Error ReportingLauncher::StartMaximized(std::string_view commandLine) {
  if (Error error = launcher_.StartMaximized(commandLine)) return error;
  report_.Line("Started " + std::string(commandLine) + " in " + launcher_.WorkingDirectory());
  return {};
}

void ReportingLockWait::Started(const std::string& directory, std::uint32_t waitMilliseconds) {
  // Only a note: a stderr that cannot be written changes nothing.
  (void)WriteLine(Stream::Error, programName_ + ": " + LockWaitNotice(directory, waitMilliseconds));
}

}  // namespace halvex::console
