#include <spawn.h>
#include <sys/wait.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <string>
#include <vector>

#include "platform.h"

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

class PosixProcessLauncher final : public ProcessLauncher {
 public:
  // No window to maximize here: the build runs as a child that nobody
  // waits for.
  Error StartMaximized(std::string_view commandLine) override {
    std::vector<std::string> words = WordsOf(commandLine);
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
    const int error = words.empty() ? ENOENT
                                    : posix_spawnp(&child, arguments[0], nullptr, &attributes,
                                                   arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    started_ = error == 0 ? child : 0;
    if (error != 0) {
      return SystemError("Cannot start \"" + std::string(commandLine) + "\"",
                         static_cast<std::uint32_t>(error));
    }
    return {};
  }

  std::string WorkingDirectory() override {
    char directory[PATH_MAX];
    return getcwd(directory, sizeof directory) ? directory : "";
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
