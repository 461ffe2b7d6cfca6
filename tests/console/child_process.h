#pragma once

// Starts a program the way a shell or a deployment tool would, waits for
// it, and hands back its exit status and everything it printed.
#include <string>
#include <utility>
#include <vector>

namespace halvex::testing {

// Where the child's standard output goes.
enum class ChildOutput {
  Captured,    // a file of its own, handed back in ChildResult::output
  BrokenPipe,  // a pipe that nobody reads any more: every write fails
  FullDevice,  // a device that is always full (POSIX only: /dev/full)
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

// Runs the program to its end, with stdin empty and stdout and stderr
// going to files of their own (so it sees no console and cannot block on
// a full pipe).
ChildResult RunToEnd(const ChildRun& run);

// A variable of this process's environment, or "" when it is not set.
std::string EnvironmentVariable(const std::string& name);

}  // namespace halvex::testing
