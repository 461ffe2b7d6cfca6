#include "build_launch.h"

#include <windows.h>

#include <string>

#include "utf16_win32.h"

namespace halvex {

Error LaunchBuild() {
  std::wstring commandLine = ToUtf16(BuildCommand);  // CreateProcessW may write into it
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMAXIMIZED;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                      nullptr, nullptr, &startup, &process)) {
    return LastSystemError(std::string("Cannot start \"") + BuildCommand + "\"");
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {};
}

std::string BuildDirectory() {
  std::wstring directory(GetCurrentDirectoryW(0, nullptr), L'\0');
  directory.resize(GetCurrentDirectoryW(static_cast<DWORD>(directory.size()), directory.data()));
  return FromUtf16(directory);
}

}  // namespace halvex
