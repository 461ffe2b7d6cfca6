#include <windows.h>

#include <optional>
#include <string>

#include "platform/win32/build_tools_win32.h"
#include "platform/win32/handles_win32.h"
#include "platform/joined_text.h"
#include "platform/win32/long_path_win32.h"
#include "platform/platform.h"
#include "platform/search_path.h"
#include "platform/win32/utf16_win32.h"

namespace halvex {

namespace {

// The search path as this process has it, or "" without one.
std::string SearchPathValue() {
  const DWORD needed = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (needed == 0) return {};
  std::wstring value(needed, L'\0');
  value.resize(GetEnvironmentVariableW(L"PATH", value.data(), needed));
  return FromUtf16(value);
}

// The first `program`.exe that is a file in one of the PATH's absolute
// directories, or "" when there is none. Unlike CreateProcessW's own
// search, neither the exe's folder nor the current directory is looked
// in: a program dropped beside a downloaded installer never runs.
std::string FoundOnSearchPath(std::string_view program) {
  for (const std::string& directory : AbsoluteSearchDirectories(SearchPathValue())) {
    std::string candidate = PathIn(directory, program);
    candidate += ".exe";
    const DWORD attributes = GetFileAttributesW(Win32Path(candidate).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return candidate;
    }
  }
  return {};
}

// The system's own cmd.exe, in its own folder (System32); "cmd.exe" alone
// where the system does not name that folder.
std::string SystemCmd() {
  // On the heap: an array of MAX_PATH here would lie in the frame of
  // StartMaximized, which this is laid out in, and put the other locals
  // there beyond the 127 bytes that a one-byte offset from the frame
  // pointer reaches, lengthening every instruction that reads one.
  std::wstring directory(MAX_PATH, L'\0');
  const UINT length = GetSystemDirectoryW(directory.data(), MAX_PATH);
  const bool named = length > 0 && length < MAX_PATH;
  return PathIn(FromUtf16(std::wstring_view(directory.data(), named ? length : 0)), "cmd.exe");
}

// Whether this process runs in a job. A job that a remote session
// (PowerShell remoting, WinRM) or a deployment agent runs its commands in
// ends every process in it with the session; a build that leaves the job
// goes on. Whether the job lets it leave is learned by trying: its limits
// cannot be read reliably from inside it (Wine answers the query for the
// process's own job with no limits at all), and a job further out may
// refuse what the innermost one allows; either refuses with
// ERROR_ACCESS_DENIED, and the build then stays in the job, as every
// other process there does.
bool InAJob() {
  BOOL inJob = FALSE;
  return IsProcessInJob(GetCurrentProcess(), nullptr, &inJob) && inJob;
}

// Made only for a start that failed, not ahead of every start.
Error CannotStart(std::string_view commandLine, DWORD number) {
  return SystemError(Joined({"Cannot start \"", commandLine, "\""}), number);
}

// Starts `application` in a new console window, maximized, with a copy
// of `line` of its own (CreateProcessW may write into it). `error` is the
// system's error for a start that failed, read before the copy goes.
bool StartedMaximized(const std::wstring& application, const std::wstring& line, DWORD flags,
                      PROCESS_INFORMATION& process, DWORD& error) {
  std::wstring writable = line;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMAXIMIZED;
  const bool started = CreateProcessW(application.c_str(), writable.data(), nullptr, nullptr,
                                      FALSE, CREATE_NEW_CONSOLE | flags, nullptr, nullptr,
                                      &startup, &process);
  error = started ? ERROR_SUCCESS : GetLastError();
  return started;
}

class Win32ProcessLauncher final : public ProcessLauncher {
 public:
  Error StartMaximized(std::string_view commandLine) override {
    started_.Reset();
    through_.clear();
    // Started directly, the command line stays as it was typed; the name
    // found is gone before the build tools are looked for.
    if (const std::string found = FoundOnSearchPath(commandLine.substr(0, commandLine.find(' ')));
        !found.empty()) {
      return Start(found, commandLine, {}, commandLine);
    }
    const FoundBuildTools tools = FindBuildTools(SystemBuildTools());
    if (!tools.refusal.empty()) return Error::Refusal(std::string(tools.refusal));
    if (tools.vcvars.empty()) return CannotStart(commandLine, ERROR_FILE_NOT_FOUND);
    const std::string cmd = SystemCmd();
    const std::optional<std::string> throughScript =
        CommandLineThroughScript(cmd, tools.vcvars, commandLine);
    if (!throughScript) {
      return Error::Refusal(Joined({"The Visual C++ build tools' \"", tools.vcvars,
                                    "\" has a name that cmd.exe cannot be handed safely (a "
                                    "\"%\" in it would be read as a variable), so it was not "
                                    "run."}));
    }
    return Start(cmd, *throughScript, tools.vcvars, commandLine);
  }

  std::string StartedThrough() override { return through_; }

  Error WaitForStarted(std::uint32_t& exitCode) override {
    if (!started_) return ProcessLauncher::WaitForStarted(exitCode);
    if (WaitForSingleObject(started_.Get(), INFINITE) != WAIT_OBJECT_0) {
      return LastSystemError("Cannot wait for the build");
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(started_.Get(), &code)) {
      return LastSystemError("Cannot read the build's exit code");
    }
    exitCode = code;
    return {};
  }

  // The size asked for first may have grown by the second call (another
  // thread's SetCurrentDirectoryW): asked again then.
  Result<std::string> WorkingDirectory() override {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const DWORD needed = GetCurrentDirectoryW(0, nullptr);
      if (needed == 0) break;
      std::wstring directory(needed, L'\0');
      const DWORD length = GetCurrentDirectoryW(needed, directory.data());
      if (length == 0) break;
      if (length < needed) return {FromUtf16(std::wstring_view(directory.data(), length)), {}};
    }
    return {{}, LastSystemError("GetCurrentDirectoryW")};
  }

 private:
  // Starts `application` (by its full name) with `line`, after the
  // environment script `through` (or none); a failure names `commandLine`.
  Error Start(const std::string& application, std::string_view line, std::string_view through,
              std::string_view commandLine) {
    const std::wstring wideApplication = ToUtf16(application);
    const std::wstring wideLine = ToUtf16(line);
    PROCESS_INFORMATION process{};
    const DWORD breakAway = InAJob() ? CREATE_BREAKAWAY_FROM_JOB : 0;
    DWORD error = ERROR_SUCCESS;
    bool started = StartedMaximized(wideApplication, wideLine, breakAway, process, error);
    if (!started && breakAway && error == ERROR_ACCESS_DENIED) {
      started = StartedMaximized(wideApplication, wideLine, 0, process, error);
    }
    if (!started) return CannotStart(commandLine, error);
    // The thread goes at once; the process is kept only for a caller that
    // waits for it (WaitForStarted), and never waited for otherwise.
    const UniqueKernelHandle thread(process.hThread);
    started_.Reset(process.hProcess);
    through_ = through;
    return {};
  }

  UniqueKernelHandle started_;
  std::string through_;
};

}  // namespace

ProcessLauncher& SystemProcessLauncher() {
  static Win32ProcessLauncher launcher;
  return launcher;
}

}  // namespace halvex
