#pragma once

// Stand-ins for the platform's process launcher, for runs whose build is
// not what the test is about.
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace halvex::testing {

// Starts nothing, but notes each command line it was given, one a line,
// in the file `record`, so that a run in a child process shows too; and
// what `watchedDirectory` held at that moment. It says that it starts in
// `workingDirectory`, or, without one, that it starts nothing real, and
// its build is not checked.
class RecordingLauncher final : public ProcessLauncher {
 public:
  RecordingLauncher(std::string watchedDirectory, std::string record,
                    std::string workingDirectory = {})
      : watchedDirectory_(std::move(watchedDirectory)),
        record_(std::move(record)),
        workingDirectory_(std::move(workingDirectory)) {}

  Error StartMaximized(std::string_view commandLine) override;
  Result<std::string> WorkingDirectory() override { return {workingDirectory_, {}}; }
  bool StartsRealProcesses() const override { return !workingDirectory_.empty(); }

  // What the record holds: each command line and "\n".
  std::string Record() const;
  bool Started() const { return !Record().empty(); }
  // The names in the watched directory at the last start in this process.
  const std::vector<std::string>& FilesAtStart() const { return filesAtStart_; }

 private:
  std::string watchedDirectory_;
  std::string record_;
  std::string workingDirectory_;
  std::vector<std::string> filesAtStart_;
};

}  // namespace halvex::testing
