#include "tests/support/launcher_doubles.h"

#include "tests/support/test_files.h"

namespace halvex::testing {

Error RecordingLauncher::StartMaximized(std::string_view commandLine) {
  filesAtStart_ = DirectoryEntries(watchedDirectory_);
  WriteFileBytes(record_, Record() + std::string(commandLine) + "\n");
  return {};
}

std::string RecordingLauncher::Record() const {
  return PathExists(record_) ? ReadFileBytes(record_) : std::string();
}

}  // namespace halvex::testing
