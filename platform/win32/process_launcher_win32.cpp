#include <windows.h>

#include <string>

#include "handles_win32.h"
#include "platform.h"
#include "utf16_win32.h"

namespace halvex {

namespace {

class Win32ProcessLauncher final : public ProcessLauncher {
 public:
  Error StartMaximized(std::string_view commandLine) override {
    std::wstring writable = ToUtf16(commandLine);  // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMAXIMIZED;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                        nullptr, nullptr, &startup, &process)) {
      return LastSystemError("Cannot start \"" + std::string(commandLine) + "\"");
    }
    // Nobody waits for it: both handles go at once.
    const UniqueKernelHandle thread(process.hThread), child(process.hProcess);
    return {};
  }

  std::string WorkingDirectory() override {
    std::wstring directory(GetCurrentDirectoryW(0, nullptr), L'\0');
    directory.resize(GetCurrentDirectoryW(static_cast<DWORD>(directory.size()), directory.data()));
    return FromUtf16(directory);
  }
};

}  // namespace

ProcessLauncher& SystemProcessLauncher() {
  static Win32ProcessLauncher launcher;
  return launcher;
}

}  // namespace halvex
