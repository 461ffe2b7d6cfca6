// The real halvex-setup.exe as a screen reader reads it, from this other
// process through Microsoft Active Accessibility: the two "..." buttons
// say which directory they pick, every other control reads as before, and
// the program loads the accessibility DLL only once it is asked.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>
#include <tlhelp32.h>

#include <string>

#include "window/form1_controls.h"  // the rows, by name
#include "tests/window/program_fixture.h"
#include "tests/window/setup_program.h"
#include "platform/win32/utf16_win32.h"

namespace halvex::testing {
namespace {

// COM for this thread, for the accessible objects' proxies.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT result_;
};

// The name that a screen reader announces for `control`, or a note of
// what failed.
std::wstring AccessibleName(HWND control) {
  IAccessible* accessible = nullptr;
  const HRESULT found =
      AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                 reinterpret_cast<void**>(&accessible));
  if (FAILED(found) || !accessible) return L"(no accessible object)";
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT named = accessible->get_accName(self, &name);
  accessible->Release();
  if (FAILED(named) || !name) return L"(no name)";
  std::wstring text(name, SysStringLen(name));
  SysFreeString(name);
  return text;
}

bool ProcessHasLoaded(DWORD process, const wchar_t* dll) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  MODULEENTRY32W module{};
  module.dwSize = sizeof module;
  bool found = false;
  for (BOOL more = Module32FirstW(snapshot, &module); more && !found;
       more = Module32NextW(snapshot, &module)) {
    found = _wcsicmp(module.szModule, dll) == 0;
  }
  CloseHandle(snapshot);
  return found;
}

// What the user hears and what the user sees, as literal as the screen.
struct NameCase {
  const char* name;
  std::size_t row;
  const wchar_t* announced;
  const wchar_t* caption;
};

class ScreenReader : public ProgramTest, public ::testing::WithParamInterface<NameCase> {
 protected:
  ComApartment com_;
};

TEST_P(ScreenReader, AnnouncesEachControlByWhatItDoes) {
  auto program = Start();
  EXPECT_EQ(AccessibleName(program->Control(GetParam().row)), GetParam().announced);
  // The caption on the screen stays what it was, whatever is announced.
  EXPECT_EQ(program->TextOf(GetParam().row), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ScreenReader,
    ::testing::Values(
        NameCase{"UpperBrowseButton", Command3, L"Browse for the Scilab directory", L"..."},
        NameCase{"LowerBrowseButton", Command4, L"Browse for the Halvex directory", L"..."},
        NameCase{"Install", Command1, L"Install", L"Install"},
        NameCase{"Cancel", Command2, L"Cancel", L"Cancel"},
        // A box takes the name of the label before it.
        NameCase{"ScilabBox", Text1, L"Scilab Directory", L"C:\\scilab\\scilab-2.6"},
        NameCase{"HalvexBox", Text2, L"Halvex Directory", L"C:\\scilab\\halvex"}),
    [](const ::testing::TestParamInfo<NameCase>& tested) {
      return std::string(tested.param.name);
    });

TEST_F(ProgramTest, LoadsTheAccessibilityDllOnlyWhenAScreenReaderAsks) {
  ComApartment com;
  auto program = Start();
  const DWORD process = program->ProcessId();
  ASSERT_TRUE(ProcessHasLoaded(process, L"user32.dll")) << "cannot list the program's DLLs";
  EXPECT_FALSE(ProcessHasLoaded(process, L"oleacc.dll"));

  EXPECT_EQ(AccessibleName(program->Control(Command3)), L"Browse for the Scilab directory");
  EXPECT_TRUE(ProcessHasLoaded(process, L"oleacc.dll"));
}

}  // namespace
}  // namespace halvex::testing
