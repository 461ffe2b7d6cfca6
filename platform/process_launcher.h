#pragma once

// Starting the build, behind one interface.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace halvex {

// Behind an interface so that a test's run can start nothing, or record
// what it would start, or fail to start, without a real build.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;

  // Starts `commandLine` (a program and its arguments, separated by
  // spaces) as a process of its own, in a new maximized and activated
  // window, in this process's current directory, and returns at once:
  // nobody waits for it, reads its status or captures its output. The
  // program is found in the absolute directories of PATH alone (never
  // the exe's folder, the current directory, or an empty or relative
  // entry; on Windows as "<program>.exe") and started by its full name; a
  // missing one fails with the platform's error for a missing file.
  // On Windows, where no nmake.exe is on the search path, the program
  // runs in the environment of the Visual C++ build tools instead
  // (build_tools_win32.h), through the system's cmd.exe, and the start
  // fails, without starting anything, where they are not found or lie
  // where other users may change them.
  virtual Error StartMaximized(std::string_view commandLine) = 0;
  // The directory a started process starts in: this process's current
  // one, or the system's error where it cannot give it (one deeper than
  // the system can name, one removed): no stand-in value, so that the
  // caller cannot take a failure for a directory.
  virtual Result<std::string> WorkingDirectory() = 0;
  // False for a launcher that starts nothing real: its build runs
  // nowhere, and nothing is to be checked there.
  virtual bool StartsRealProcesses() const { return true; }
  // The environment script the last StartMaximized ran the program after
  // (the build tools' vcvars32.bat), or "" where it started the program
  // itself.
  virtual std::string StartedThrough() { return {}; }
  // Waits until the process the last StartMaximized started has ended,
  // and gives its exit code: for a caller that asked to know how the
  // build went. Fails where nothing was started.
  virtual Error WaitForStarted(std::uint32_t& exitCode) {
    (void)exitCode;
    return Error::Refusal("No build was started, so there is none to wait for.");
  }
};

// The platform's real launcher.
ProcessLauncher& SystemProcessLauncher();

// A launcher that starts nothing and succeeds, and so starts nothing
// anywhere: for a run without a build (halvex-install --no-build, and
// the tests whose run's build is not what they are about).
// (Defined in no_launcher.cpp, once: members defined here would be
// linked twice where code built with link-time optimisation meets code
// built without.)
class NoLauncher final : public ProcessLauncher {
 public:
  Error StartMaximized(std::string_view commandLine) override;
  Result<std::string> WorkingDirectory() override;
  bool StartsRealProcesses() const override;
};

}  // namespace halvex
