#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/win32/handles_win32.h"
#include "console/program_start.h"
#include "platform/win32/system_library_win32.h"

namespace halvex::console {

namespace {

// The id of the process that started this one, or 0 when the system
// cannot say (a snapshot's "none" is INVALID_HANDLE_VALUE, as a file's).
// The parent may have ended and its id been reused: its creation time
// tells (ParentCreatedBefore).
DWORD ParentProcessId() {
  const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  const DWORD self = GetCurrentProcessId();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
       more = Process32NextW(snapshot.Get(), &entry)) {
    if (entry.th32ProcessID == self) return entry.th32ParentProcessID;
  }
  return 0;
}

// The shell window's owner, or 0. user32 is loaded here, for the start
// without arguments only, not imported: its start-up is most of what a
// console program spends before its own first line under Wine, and a run
// with arguments has no use for it.
DWORD ShellProcessId() {
  const HMODULE user32 = LoadSystemLibrary(L"user32.dll");
  const auto getShellWindow = FunctionOf<HWND(WINAPI*)()>(user32, "GetShellWindow");
  const auto getWindowThreadProcessId =
      FunctionOf<DWORD(WINAPI*)(HWND, DWORD*)>(user32, "GetWindowThreadProcessId");
  if (!getShellWindow || !getWindowThreadProcessId) return 0;
  const HWND shell = getShellWindow();
  DWORD process = 0;
  if (shell) getWindowThreadProcessId(shell, &process);
  return process;
}

std::uint64_t CreationTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Whether `image` (a full path, `length` characters) is the Windows
// folder's explorer.exe, compared without case.
bool IsExplorerImage(const wchar_t* image, DWORD length) {
  constexpr wchar_t ExplorerName[] = L"\\explorer.exe";
  wchar_t explorer[MAX_PATH + std::size(ExplorerName)];
  UINT folder = GetWindowsDirectoryW(explorer, MAX_PATH);
  if (folder == 0 || folder >= MAX_PATH) return false;
  if (explorer[folder - 1] == L'\\') --folder;  // a folder at a drive's root
  std::copy(std::begin(ExplorerName), std::end(ExplorerName), explorer + folder);
  const UINT explorerLength = folder + std::size(ExplorerName) - 1;
  return CompareStringOrdinal(image, static_cast<int>(length), explorer,
                              static_cast<int>(explorerLength), TRUE) == CSTR_EQUAL;
}

StartFacts SystemStartFacts() {
  StartFacts facts;
  facts.parentProcessId = ParentProcessId();
  facts.shellProcessId = ShellProcessId();
  DWORD consoleProcesses[2];
  facts.aloneOnItsConsole = GetConsoleProcessList(consoleProcesses, 2) == 1;
  if (facts.parentProcessId == 0) return facts;
  const UniqueKernelHandle parent(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, facts.parentProcessId));
  if (!parent) return facts;  // ended, or not this user's to look at
  const std::uint64_t parentCreated = CreationTime(parent.Get());
  const std::uint64_t selfCreated = CreationTime(GetCurrentProcess());
  facts.parentCreatedBefore = parentCreated != 0 && selfCreated != 0 && parentCreated < selfCreated;
  wchar_t image[MAX_PATH];
  DWORD size = MAX_PATH;
  facts.parentIsExplorer = QueryFullProcessImageNameW(parent.Get(), 0, image, &size) &&
                           IsExplorerImage(image, size);
  return facts;
}

class Win32ProgramStart final : public ProgramStartFromFacts {
 public:
  StartFacts Facts() override { return SystemStartFacts(); }

  void WaitForEnter() override {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    wchar_t typed[64];
    DWORD read = 0;
    // Line input: each read returns once Enter is pressed.
    while (ReadConsoleW(input, typed, 64, &read, nullptr) && read > 0) {
      if (typed[read - 1] == L'\n' || typed[read - 1] == L'\r') return;
    }
  }
};

}  // namespace

ProgramStart& SystemProgramStart() {
  static Win32ProgramStart start;
  return start;
}

}  // namespace halvex::console
