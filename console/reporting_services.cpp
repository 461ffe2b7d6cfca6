#include "console/reporting_services.h"

#include "core/shown_text.h"

namespace halvex::console {

Error ReportingFileSystem::Replace(WritableFile& file, HeldDirectory& directory,
                                   const std::string& from, const std::string& to) {
  if (Error error = ForwardingFileSystem::Replace(file, directory, from, to)) return error;
  report_.Line("Wrote " + ShownText(directory.PathOf(to)));
  return {};
}

Error ReportingLauncher::StartMaximized(std::string_view commandLine) {
  if (Error error = launcher_.StartMaximized(commandLine)) return error;
  // The directory stays last, where a script has always read it.
  const std::string through = launcher_.StartedThrough();
  const Result<std::string>& directory = workingDirectory_;
  report_.Line("Started " + std::string(commandLine) +
               (through.empty() ? ""
                                : " with the Visual C++ build tools of \"" + ShownText(through) +
                                      "\"") +
               " in " + (directory.error ? "the current directory" : ShownText(directory.value)));
  return {};
}

void ReportingLockWait::Started(const std::string& directory, std::uint32_t waitMilliseconds) {
  // Only a note: a stderr that cannot be written changes nothing.
  (void)WriteLine(Stream::Error, programName_ + ": " + LockWaitNotice(directory, waitMilliseconds),
                  codePage_);
}

}  // namespace halvex::console
