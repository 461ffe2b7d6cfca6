#include <windows.h>

#include <stdexcept>

#include "tests/console/child_process.h"
#include "tests/support/test_files.h"
#include "platform/win32/utf16_win32.h"

namespace halvex::testing {

namespace {

// One argument as the C runtime's command-line parser will read it back:
// quoted when it is empty or holds blanks or quotes; backslashes are
// doubled only where they precede a quote.
std::wstring QuotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::wstring CommandLine(const ChildRun& run) {
  std::wstring line = QuotedArgument(ToUtf16(run.program));
  for (const std::string& argument : run.arguments)
    line += L" " + QuotedArgument(ToUtf16(argument));
  return line;
}

// This process's environment with the run's changes, as the block that
// CreateProcessW takes: "name=value" entries, each ended by a NUL, and one
// more NUL at the end.
std::wstring EnvironmentBlock(const ChildRun& run) {
  std::wstring block;
  wchar_t* current = GetEnvironmentStringsW();
  for (const wchar_t* entry = current; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring variable = entry;
    // Hidden per-drive entries such as "=C:=C:\dir" start with "=".
    const std::wstring name = variable.substr(0, variable.find(L'=', 1));
    bool replaced = false;
    for (const auto& change : run.environment) {
      replaced = replaced || _wcsicmp(ToUtf16(change.first).c_str(), name.c_str()) == 0;
    }
    if (!replaced) block += variable + L'\0';
  }
  FreeEnvironmentStringsW(current);
  for (const auto& [name, value] : run.environment) {
    block += ToUtf16(name) + L"=" + ToUtf16(value) + L'\0';
  }
  return block + L'\0';
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {
    if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a capture file");
  }
  ~Handle() { CloseHandle(handle_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

HANDLE InheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  return CreateFileW(ToUtf16(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inheritable, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The writing end of a pipe whose reading end is already closed.
HANDLE BrokenPipe() {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  if (!CreatePipe(&reading, &writing, &inheritable, 0)) return INVALID_HANDLE_VALUE;
  CloseHandle(reading);
  return writing;
}

}  // namespace

RunningChild::RunningChild(const ChildRun& run) {
  if (run.output == ChildOutput::FullDevice || run.output == ChildOutput::Closed) {
    throw std::runtime_error("no full device or closed descriptor here");
  }
  // The child has its own copies of these handles; this process's go when
  // the child has started.
  const Handle input(InheritableFile("NUL", GENERIC_READ, OPEN_EXISTING));
  const Handle output(run.output == ChildOutput::BrokenPipe
                          ? BrokenPipe()
                          : InheritableFile(capture_ / "stdout", GENERIC_WRITE, CREATE_ALWAYS));
  const Handle errors(InheritableFile(capture_ / "stderr", GENERIC_WRITE, CREATE_ALWAYS));
  outputCaptured_ = run.output == ChildOutput::Captured;

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  startup.hStdOutput = output.get();
  startup.hStdError = errors.get();
  std::wstring commandLine = CommandLine(run);
  std::wstring environment = EnvironmentBlock(run);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(ToUtf16(run.program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_UNICODE_ENVIRONMENT, environment.data(),
                      ToUtf16(run.workingDirectory).c_str(), &startup, &process)) {
    throw std::runtime_error("cannot start " + run.program + ": error " +
                             std::to_string(GetLastError()));
  }
  CloseHandle(process.hThread);
  process_ = reinterpret_cast<std::intptr_t>(process.hProcess);
  running_ = true;
}

RunningChild::~RunningChild() {
  if (running_) Kill();
}

ChildResult RunningChild::Wait() {
  const HANDLE process = reinterpret_cast<HANDLE>(process_);
  WaitForSingleObject(process, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process, &exitCode);
  CloseHandle(process);
  running_ = false;
  ChildResult result;
  result.exitStatus = static_cast<int>(exitCode);
  if (outputCaptured_) result.output = ReadFileBytes(capture_ / "stdout");
  result.errors = ReadFileBytes(capture_ / "stderr");
  return result;
}

void RunningChild::Kill() {
  TerminateProcess(reinterpret_cast<HANDLE>(process_), 137);
  Wait();
}

ChildResult RunToEnd(const ChildRun& run) { return RunningChild(run).Wait(); }

std::string EnvironmentVariable(const std::string& name) {
  const std::wstring wideName = ToUtf16(name);
  const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (needed == 0) return "";
  std::wstring value(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
  value.resize(length);
  return FromUtf16(value);
}

}  // namespace halvex::testing
