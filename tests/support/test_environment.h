#pragma once

// Process-wide settings that a test changes for its own duration: an
// environment variable, the current directory. Both are inherited by the
// programs the test starts.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvex::testing {

class EnvironmentOverride {
 public:
  EnvironmentOverride(std::string name, const std::string& value);
  ~EnvironmentOverride();
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

class CurrentDirectoryOverride {
 public:
  explicit CurrentDirectoryOverride(const std::string& directory);
  ~CurrentDirectoryOverride();
  CurrentDirectoryOverride(const CurrentDirectoryOverride&) = delete;
  CurrentDirectoryOverride& operator=(const CurrentDirectoryOverride&) = delete;

 private:
  std::string previous_;
};

std::string CurrentDirectory();

#ifndef _WIN32
// A chain of directories below `parent`, deeper than PATH_MAX, made (and
// removed again) one step at a time by relative names, which is how
// such a chain can be reached at all, holding the files `names` (empty)
// at its end: the current directory until the object goes. getcwd fails
// there with ENAMETOOLONG.
class TooDeepCurrentDirectory {
 public:
  TooDeepCurrentDirectory(const std::string& parent, const std::vector<std::string>& names);
  ~TooDeepCurrentDirectory();
  TooDeepCurrentDirectory(const TooDeepCurrentDirectory&) = delete;
  TooDeepCurrentDirectory& operator=(const TooDeepCurrentDirectory&) = delete;

 private:
  int previous_;
  int depth_ = 0;
  std::vector<std::string> names_;
};
#endif

// The directory of the running test program.
std::string TestProgramDirectory();

// Polls `ready` every 20 ms until it holds or `seconds` have passed.
bool WaitFor(const std::function<bool()>& ready, int seconds = 20);

}  // namespace halvex::testing
