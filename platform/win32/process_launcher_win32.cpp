#include <windows.h>

#include <string>

#include "handles_win32.h"
#include "long_path_win32.h"
#include "platform.h"
#include "search_path.h"
#include "utf16_win32.h"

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

// The first `fileName` that is a file in one of the PATH's absolute
// directories, or "" when there is none. Unlike CreateProcessW's own
// search, neither the exe's folder nor the current directory is looked
// in: a program dropped beside a downloaded installer never runs.
std::string FoundOnSearchPath(const std::string& fileName) {
  for (const std::string& directory : AbsoluteSearchDirectories(SearchPathValue())) {
    const char last = directory.back();
    const std::string candidate =
        (last == '\\' || last == '/') ? directory + fileName : directory + "\\" + fileName;
    const DWORD attributes = GetFileAttributesW(Win32Path(candidate).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return candidate;
    }
  }
  return {};
}

class Win32ProcessLauncher final : public ProcessLauncher {
 public:
  Error StartMaximized(std::string_view commandLine) override {
    const std::string action = "Cannot start \"" + std::string(commandLine) + "\"";
    const std::string program(commandLine.substr(0, commandLine.find(' ')));
    const std::string found = FoundOnSearchPath(program + ".exe");
    if (found.empty()) return SystemError(action, ERROR_FILE_NOT_FOUND);
    // Started by its full name; the command line stays as it was typed.
    const std::wstring application = ToUtf16(found);
    std::wstring writable = ToUtf16(commandLine);  // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMAXIMIZED;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application.c_str(), writable.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &process)) {
      return LastSystemError(action);
    }
    // Nobody waits for it: both handles go at once.
    const UniqueKernelHandle thread(process.hThread), child(process.hProcess);
    return {};
  }

  // The size asked for first may have grown by the second call (another
  // thread's SetCurrentDirectoryW): asked again then.
  Result<std::string> WorkingDirectory() override {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const DWORD needed = GetCurrentDirectoryW(0, nullptr);
      if (needed == 0) break;
      std::wstring directory(needed, L'\0');
      const DWORD length =
          GetCurrentDirectoryW(static_cast<DWORD>(directory.size()), directory.data());
      if (length == 0) break;
      if (length < needed) {
        directory.resize(length);
        return {FromUtf16(directory), {}};
      }
    }
    return {{}, LastSystemError("GetCurrentDirectoryW")};
  }
};

}  // namespace

ProcessLauncher& SystemProcessLauncher() {
  static Win32ProcessLauncher launcher;
  return launcher;
}

}  // namespace halvex
