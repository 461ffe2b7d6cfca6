#include "console/reporting_services.h"

#include "core/shown_text.h"
#include "platform/joined_text.h"

namespace halvex::console {

using namespace std::string_view_literals;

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
  const std::string tools =
      through.empty()
          ? std::string()
          : Joined({" with the Visual C++ build tools of \""sv, ShownText(through), "\""sv});
  const std::string shownDirectory =
      workingDirectory_.error ? std::string() : ShownText(workingDirectory_.value);
  const std::string_view directory =
      workingDirectory_.error ? "the current directory"sv : shownDirectory;
  report_.Line(Joined({"Started "sv, commandLine, tools, " in "sv, directory}));
  return {};
}

void ReportingLockWait::Started(const std::string& directory, std::uint32_t waitMilliseconds) {
  // Only a note: a stderr that cannot be written changes nothing.
  (void)WriteLine(
      Stream::Error,
      Joined({programName_, ": "sv, LockWaitNotice(directory, root_, waitMilliseconds)}),
      codePage_);
}

}  // namespace halvex::console
