/*
 * Runs a program with posix_spawn and times it on the steady clock, which changes to the system
 * time do not move. The redirections are prepared before the clock starts, so their cost is not
 * counted. Every failure gives -1.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>

#include "bench/harness/process_run.h"

extern char** environ;

namespace bench {

double TimeProcessRun(const std::vector<NativePath>& command) {
  std::vector<char*> argv;
  for (const NativePath& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  // posix_spawn finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  // The started program's output goes nowhere, so that it neither mixes
  // with the result lines nor waits on a terminal.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  // posix_spawn does not search PATH, so the command needs the program's path.
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace bench
