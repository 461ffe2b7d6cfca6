// The folder dialog's DLLs are not loaded while the window starts (they
// cost start-up time and memory): the first browse loads them.
//
// Seen here through shell32 alone: under Wine, ole32 comes into every
// window program, a blank one too, with Wine's own display driver. Nor
// can a test under Wine show where they are loaded from: Wine reports its
// built-in DLLs in system32 however they were asked for.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include "window/form1_controls.h"
#include "window/installer_window.h"
#include "tests/window/program_fixture.h"
#include "tests/window/setup_program.h"
#include "tests/support/test_environment.h"

namespace halvex::testing {
namespace {

bool HasLoaded(DWORD processId, const wchar_t* name) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  bool loaded = false;
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snapshot, &entry); more && !loaded;
       more = Module32NextW(snapshot, &entry)) {
    loaded = lstrcmpiW(entry.szModule, name) == 0;
  }
  CloseHandle(snapshot);
  return loaded;
}

class ShellLoading : public ProgramTest {};

TEST_F(ShellLoading, Shell32WaitsForTheFirstBrowse) {
  auto program = Start();
  EXPECT_FALSE(HasLoaded(program->ProcessId(), L"shell32.dll")) << "loaded at start";

  program->TabTo(Command4);
  program->Press(VK_SPACE);
  const HWND dialog = program->WaitForDialog();
  ASSERT_NE(dialog, nullptr) << "no folder dialog";
  // The same look sees it now: its absence above was no blind spot.
  EXPECT_TRUE(HasLoaded(program->ProcessId(), L"shell32.dll")) << "not loaded by the browse";

  PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  program->TabTo(Command2);
  program->Press(VK_SPACE);
  EXPECT_EQ(program->WaitForExit(), ExitStatusDone);
  ExpectNothingWrittenOrStarted();
}

}  // namespace
}  // namespace halvex::testing
