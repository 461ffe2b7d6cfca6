#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/search_path.h"

extern char** environ;

namespace halvex {

namespace {

// The command line's words, split at spaces, as the program's arguments.
std::vector<std::string> WordsOf(std::string_view commandLine) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= commandLine.size()) {
    std::size_t end = commandLine.find(' ', start);
    if (end == std::string_view::npos) end = commandLine.size();
    if (end > start) words.emplace_back(commandLine.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The search path as this process has it; without one, the system's
// default, as the shell's own search would take it.
std::string SearchPathValue() {
  if (const char* value = std::getenv("PATH")) return value;
  std::string standard(confstr(_CS_PATH, nullptr, 0), '\0');
  if (!standard.empty()) confstr(_CS_PATH, standard.data(), standard.size());
  if (!standard.empty()) standard.pop_back();  // the terminating zero
  return standard;
}

// The first `program` in one of the PATH's absolute directories that is
// an executable file, by its full name; or the error for none: not found,
// or EACCES where one was found that may not be run. Unlike
// posix_spawnp's search, empty and relative entries (the current
// directory, a place below it) are never looked in: a program dropped in
// the toolbox directory never runs.
Result<std::string> FoundOnSearchPath(const std::string& program) {
  Result<std::string> found;
  int error = ENOENT;
  for (const std::string& directory : AbsolutePosixSearchDirectories(SearchPathValue())) {
    const std::string candidate =
        directory.back() == '/' ? directory + program : directory + "/" + program;
    struct stat info {};
    if (stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (access(candidate.c_str(), X_OK) != 0) {
      error = EACCES;
      continue;
    }
    found.value = candidate;
    return found;
  }
  found.error = SystemError("", static_cast<std::uint32_t>(error));
  return found;
}

class PosixProcessLauncher final : public ProcessLauncher {
 public:
  // No window to maximize here: the build runs as a child that nobody
  // waits for.
  Error StartMaximized(std::string_view commandLine) override {
    const std::string action = "Cannot start \"" + std::string(commandLine) + "\"";
    std::vector<std::string> words = WordsOf(commandLine);
    if (words.empty()) return SystemError(action, ENOENT);
    // Started by its full name; its arguments stay as they were typed.
    const Result<std::string> program = FoundOnSearchPath(words[0]);
    if (program.error) return SystemError(action, program.error.Number());
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    // The build handles signals as any program does, whatever the
    // installer chose to ignore (a broken output pipe, say).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int error =
        posix_spawn(&child, program.value.c_str(), nullptr, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    started_ = error == 0 ? child : 0;
    if (error != 0) return SystemError(action, static_cast<std::uint32_t>(error));
    return {};
  }

  // getcwd fails for a directory whose name is longer than PATH_MAX (no
  // path of it could be used to look in it either), and for one removed
  // or made unreadable above it. A name that does not fit the PATH_MAX
  // buffer is reported as glibc's fallback reports it, ERANGE; said as the
  // name too long that it is.
  Result<std::string> WorkingDirectory() override {
    char directory[PATH_MAX];
    if (!getcwd(directory, sizeof directory)) {
      return {{},
              SystemError("getcwd",
                          static_cast<std::uint32_t>(errno == ERANGE ? ENAMETOOLONG : errno))};
    }
    return {directory, {}};
  }

  // A build ended by a signal gives 128 and the signal's number, as a
  // shell reports it.
  Error WaitForStarted(std::uint32_t& exitCode) override {
    if (started_ == 0) return ProcessLauncher::WaitForStarted(exitCode);
    int status = 0;
    pid_t ended = 0;
    do {
      ended = waitpid(started_, &status, 0);
    } while (ended == -1 && errno == EINTR);
    if (ended == -1)
      return SystemError("Cannot wait for the build", static_cast<std::uint32_t>(errno));
    started_ = 0;
    exitCode = WIFEXITED(status) ? static_cast<std::uint32_t>(WEXITSTATUS(status))
                                 : 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return {};
  }

 private:
  pid_t started_ = 0;  // the last build started, until it is waited for
};

}  // namespace

ProcessLauncher& SystemProcessLauncher() {
  static PosixProcessLauncher launcher;
  return launcher;
}

}  // namespace halvex
