// Where DLLs come from once a program has made its first call: System32
// alone. Neither the program's own folder (for a downloaded installer, the
// Downloads folder) nor the current directory is searched. The setting is
// process-wide and cannot be undone, so this program has its own folder
// and every test here runs after it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "dll_search.h"
#include "test_environment.h"
#include "test_files.h"
#include "utf16_win32.h"

namespace halvex::testing {
namespace {

constexpr char BesideProgramDll[] = HALVEX_BESIDE_PROGRAM_DLL;

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return std::wstring(path, length);
}

std::wstring SystemFolder() {
  wchar_t path[MAX_PATH];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  return std::wstring(path, length);
}

class DllSearch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { lockedToSystem32_ = LockDllSearchToSystem32(); }
  static bool lockedToSystem32_;
};

bool DllSearch::lockedToSystem32_ = false;

TEST_F(DllSearch, IsLimitedToSystem32WhereTheSystemCanDoIt) {
  EXPECT_TRUE(lockedToSystem32_) << "SetDefaultDllDirectories was not found or failed";
}

// A DLL where a planted one would lie, under a name that no other folder
// holds.
struct PlantCase {
  const char* name;
  std::string (*folder)(const ScratchDirectory& scratch);
  const char* fileName;
};

class PlantedDll : public DllSearch, public ::testing::WithParamInterface<PlantCase> {};

TEST_P(PlantedDll, IsNotFoundByName) {
  ScratchDirectory scratch;
  const std::string folder = GetParam().folder(scratch);
  const std::string planted = folder + "\\" + GetParam().fileName;
  if (!PathExists(planted)) {
    ASSERT_TRUE(CopyFileW(ToUtf16(TestProgramDirectory() + "\\" + BesideProgramDll).c_str(),
                          ToUtf16(planted).c_str(), TRUE));
  }
  CurrentDirectoryOverride currentDirectory(scratch.Path());
  const std::wstring name = ToUtf16(GetParam().fileName);

  // It is a DLL that loads by its full path: only the search leaves it out.
  const HMODULE byPath = LoadLibraryW(ToUtf16(planted).c_str());
  ASSERT_NE(byPath, nullptr) << "error " << GetLastError();
  FreeLibrary(byPath);
  ASSERT_EQ(GetModuleHandleW(name.c_str()), nullptr) << "still loaded";

  SetLastError(0);
  const HMODULE byName = LoadLibraryW(name.c_str());
  EXPECT_EQ(byName, nullptr) << "loaded from " << FromUtf16(ModulePath(byName));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  if (byName) FreeLibrary(byName);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PlantedDll,
    ::testing::Values(PlantCase{"BesideTheProgram",
                                [](const ScratchDirectory&) { return TestProgramDirectory(); },
                                BesideProgramDll},
                      PlantCase{"InTheCurrentDirectory",
                                [](const ScratchDirectory& scratch) { return scratch.Path(); },
                                "halvex_in_current_directory.dll"}),
    [](const ::testing::TestParamInfo<PlantCase>& tested) {
      return std::string(tested.param.name);
    });

TEST_F(DllSearch, StillFindsSystemDllsInSystem32) {
  const HMODULE uxtheme = LoadLibraryW(L"uxtheme.dll");
  ASSERT_NE(uxtheme, nullptr) << "error " << GetLastError();
  EXPECT_EQ(CompareStringOrdinal(ModulePath(uxtheme).c_str(), -1,
                                 (SystemFolder() + L"\\uxtheme.dll").c_str(), -1, TRUE),
            CSTR_EQUAL)
      << FromUtf16(ModulePath(uxtheme));
  FreeLibrary(uxtheme);
}

}  // namespace
}  // namespace halvex::testing
