#include "build_launch.h"

#include <windows.h>

#include <string>

#include "system_error.h"
#include "utf16_win32.h"

namespace halvex {

void LaunchBuild() {
  std::wstring commandLine = ToUtf16(BuildCommand);  // CreateProcessW may write into it
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMAXIMIZED;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                      nullptr, nullptr, &startup, &process)) {
    ThrowLastSystemError(std::string("Cannot start \"") + BuildCommand + "\"");
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace halvex
