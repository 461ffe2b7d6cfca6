#pragma once

// Starts a program the way a shell or a deployment tool would, waits for
// it, and hands back its exit status and everything it printed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_files.h"

namespace halvex::testing {

// Where the child's standard output goes.
enum class ChildOutput {
  Captured,    // a file of its own, handed back in ChildResult::output
  BrokenPipe,  // a pipe that nobody reads any more: every write fails
  FullDevice,  // a device that is always full (POSIX only: /dev/full)
  Closed,      // no descriptor 1 at all, as after ">&-" (POSIX only)
};

struct ChildRun {
  std::string program;  // a path, not looked up on the search path
  std::vector<std::string> arguments;
  std::string workingDirectory;
  // Set in a copy of this process's environment, replacing any variable of
  // the same name.
  std::vector<std::pair<std::string, std::string>> environment;
  ChildOutput output = ChildOutput::Captured;
};

struct ChildResult {
  int exitStatus = -1;
  std::string output;  // stdout, as bytes
  std::string errors;  // stderr, as bytes
};

// A program started and left running, for a test that runs another one
// beside it or kills it. Its stdin is empty and its stdout and stderr go
// to files of their own (so it sees no console and cannot block on a full
// pipe).
class RunningChild {
 public:
  explicit RunningChild(const ChildRun& run);
  // Kills it if it still runs.
  ~RunningChild();
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;

  // Waits for its end.
  ChildResult Wait();
  // What it has written on stderr so far, while it runs (nothing before it
  // has opened it).
  std::string ErrorsSoFar() const {
    const std::string errors = capture_ / "stderr";
    return PathExists(errors) ? ReadFileBytes(errors) : std::string();
  }
  // Ends it at once, as a crash or the task manager would (SIGKILL,
  // TerminateProcess), and waits until it is gone.
  void Kill();
#ifndef _WIN32
  // Sends it SIGINT, as Ctrl+C in its terminal would.
  void Interrupt();
#endif

 private:
  ScratchDirectory capture_;
  std::intptr_t process_ = 0;  // the pid, or the process handle
  bool running_ = false;
  bool outputCaptured_ = true;
};

// Runs the program to its end, as RunningChild starts it.
ChildResult RunToEnd(const ChildRun& run);

// A variable of this process's environment, or "" when it is not set.
std::string EnvironmentVariable(const std::string& name);

}  // namespace halvex::testing
