#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "tests/console/child_process.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace halvex::testing {

namespace {

std::vector<std::string> ChildEnvironment(const ChildRun& run) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    bool replaced = false;
    for (const auto& change : run.environment) replaced = replaced || change.first == name;
    if (!replaced) variables.push_back(variable);
  }
  for (const auto& [name, value] : run.environment) variables.push_back(name + "=" + value);
  return variables;
}

std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

RunningChild::RunningChild(const ChildRun& run) {
  const std::string outputPath = capture_ / "stdout";
  const std::string errorsPath = capture_ / "stderr";

  // Everything the child needs is prepared before fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> argumentTexts{run.program};
  argumentTexts.insert(argumentTexts.end(), run.arguments.begin(), run.arguments.end());
  std::vector<std::string> environmentTexts = ChildEnvironment(run);
  std::vector<char*> argv = NullTerminated(argumentTexts);
  std::vector<char*> envp = NullTerminated(environmentTexts);

  // A pipe whose reading end is gone before the child can write to it.
  int brokenPipe[2] = {-1, -1};
  if (run.output == ChildOutput::BrokenPipe) {
    if (pipe(brokenPipe) != 0) throw std::runtime_error("pipe failed");
    close(brokenPipe[0]);
  }

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int input = open("/dev/null", O_RDONLY);
    const int output = run.output == ChildOutput::BrokenPipe ? brokenPipe[1]
                       : run.output == ChildOutput::FullDevice
                           ? open("/dev/full", O_WRONLY)
                           : open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || errors < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
        dup2(errors, 2) < 0 || chdir(run.workingDirectory.c_str()) != 0) {
      _exit(127);
    }
    if (run.output == ChildOutput::Closed) close(1);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (brokenPipe[1] >= 0) close(brokenPipe[1]);
  process_ = child;
  running_ = true;
  outputCaptured_ = run.output == ChildOutput::Captured;
}

RunningChild::~RunningChild() {
  if (running_) Kill();
}

ChildResult RunningChild::Wait() {
  int status = 0;
  while (waitpid(static_cast<pid_t>(process_), &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  running_ = false;
  ChildResult result;
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (outputCaptured_) result.output = ReadFileBytes(capture_ / "stdout");
  result.errors = ReadFileBytes(capture_ / "stderr");
  return result;
}

void RunningChild::Kill() {
  kill(static_cast<pid_t>(process_), SIGKILL);
  Wait();
}

void RunningChild::Interrupt() { kill(static_cast<pid_t>(process_), SIGINT); }

ChildResult RunToEnd(const ChildRun& run) { return RunningChild(run).Wait(); }

std::string EnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

}  // namespace halvex::testing
