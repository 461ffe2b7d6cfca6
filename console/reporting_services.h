#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "console/console_output.h"
#include "platform/forwarding_file_system.h"
#include "core/install_lock.h"
#include "platform/platform.h"

namespace halvex::console {

// Every text from outside on these lines (a path, the current directory)
// shows as on standard error (ShownText): a control, a bidirectional mark
// or a byte that is not UTF-8 by its name, never as itself, so that no
// line can forge another or move the terminal.

// Another file system's services, telling the user of each file the moment
// it is in place: a file gets its new content when the written temporary
// is moved over it, so a "Wrote" line is printed only after that move
// succeeded, and a failed run still lists what it did write.
class ReportingFileSystem final : public ForwardingFileSystem {
 public:
  ReportingFileSystem(FileSystem& files, OutputReport& report)
      : ForwardingFileSystem(files), report_(report) {}

  Error Replace(WritableFile& file, HeldDirectory& directory, const std::string& from,
                const std::string& to) override;

 private:
  OutputReport& report_;
};

// Another launcher, telling the user of the build once it has started, and
// in which directory: the one thing an unattended install must check; and
// through which build tools' script, where it ran one. The directory is
// the run's (InstallServices::workingDirectory), the one its makefile was
// checked in, not asked again.
class ReportingLauncher final : public ProcessLauncher {
 public:
  ReportingLauncher(ProcessLauncher& launcher, OutputReport& report,
                    const Result<std::string>& workingDirectory)
      : launcher_(launcher), report_(report), workingDirectory_(workingDirectory) {}

  Error StartMaximized(std::string_view commandLine) override;
  Result<std::string> WorkingDirectory() override { return launcher_.WorkingDirectory(); }
  bool StartsRealProcesses() const override { return launcher_.StartsRealProcesses(); }
  std::string StartedThrough() override { return launcher_.StartedThrough(); }
  Error WaitForStarted(std::uint32_t& exitCode) override {
    return launcher_.WaitForStarted(exitCode);
  }

 private:
  ProcessLauncher& launcher_;
  OutputReport& report_;
  const Result<std::string>& workingDirectory_;
};

// Tells, on stderr, why the run pauses while another installation holds
// the toolbox directory, so that a script's log shows it; the wait goes on
// until the lock is free or its bound has passed (Ctrl+C ends the program
// meanwhile, before anything is written).
class ReportingLockWait final : public LockWait {
 public:
  // `programName` is a constant that outlives the wait; `root` names an
  // empty directory (InstallServices::currentRoot).
  ReportingLockWait(std::string_view programName, OutputCodePage codePage, std::string root)
      : programName_(programName), codePage_(codePage), root_(std::move(root)) {}

  void Started(const std::string& directory, std::uint32_t waitMilliseconds) override;
  bool KeepWaiting() override { return true; }

 private:
  std::string_view programName_;
  OutputCodePage codePage_;
  std::string root_;
};

}  // namespace halvex::console
