// Where DLLs come from once a program has made its first call: System32
// alone. Neither the program's own folder (for a downloaded installer, the
// Downloads folder) nor the current directory is searched. The setting is
// process-wide and cannot be undone, so this program has its own folder
// and every test here runs after it. Also as Windows 7 without KB2533623
// has it, with kernel32's answers changed in this program's import table:
// there the DLLs the window loads on demand come from System32 by their
// full path.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "program/dll_search.h"
#include "platform/win32/system_library_win32.h"
#include "tests/support/test_environment.h"
#include "tests/support/test_files.h"
#include "platform/win32/utf16_win32.h"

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

// --- Windows 7 without KB2533623 ---------------------------------------------

// kernel32 as Windows 7 has it without the update: no AddDllDirectory, no
// SetDefaultDllDirectories, and a LoadLibraryExW that refuses the
// LOAD_LIBRARY_SEARCH_* flags. Put in place in this program's import
// table, which the product code linked into it calls through, for the
// object's life.
class Windows7Kernel32 {
 public:
  Windows7Kernel32()
      : getProcAddress_(ImportSlot("GetProcAddress"),
                        reinterpret_cast<void*>(&GetProcAddressOfWindows7)),
        loadLibraryEx_(ImportSlot("LoadLibraryExW"),
                       reinterpret_cast<void*>(&LoadLibraryExOfWindows7)) {
    realGetProcAddress_ = reinterpret_cast<decltype(&GetProcAddress)>(getProcAddress_.Original());
    realLoadLibraryEx_ = reinterpret_cast<decltype(&LoadLibraryExW)>(loadLibraryEx_.Original());
  }

  bool InPlace() const { return getProcAddress_.InPlace() && loadLibraryEx_.InPlace(); }

  // How often a LoadLibraryExW was refused for its search flags.
  static int RefusedFlags() { return refusedFlags_; }

 private:
  // One entry of kernel32's part of the import table, replaced until the
  // object goes.
  class ReplacedImport {
   public:
    ReplacedImport(void** slot, void* replacement) : slot_(slot) {
      if (!slot_) return;
      original_ = *slot_;
      Write(replacement);
    }
    ~ReplacedImport() {
      if (slot_) Write(original_);
    }
    ReplacedImport(const ReplacedImport&) = delete;
    ReplacedImport& operator=(const ReplacedImport&) = delete;

    bool InPlace() const { return slot_ != nullptr; }
    void* Original() const { return original_; }

   private:
    void Write(void* value) {
      DWORD protection = 0;
      VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
      *slot_ = value;
      VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    }

    void** slot_;
    void* original_ = nullptr;
  };

  // Where this program's calls of kernel32's `function` go, or null.
  static void** ImportSlot(const char* function) {
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name; ++library) {
      if (_stricmp(reinterpret_cast<const char*>(base + library->Name), "kernel32.dll") != 0) {
        continue;
      }
      auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* byName =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
          return reinterpret_cast<void**>(&slots->u1.Function);
        }
      }
    }
    return nullptr;
  }

  static FARPROC WINAPI GetProcAddressOfWindows7(HMODULE module, LPCSTR name) {
    if (module == GetModuleHandleW(L"kernel32.dll") && !IS_INTRESOURCE(name)) {
      for (const char* brought :
           {"AddDllDirectory", "RemoveDllDirectory", "SetDefaultDllDirectories"}) {
        if (std::strcmp(name, brought) == 0) {
          SetLastError(ERROR_PROC_NOT_FOUND);
          return nullptr;
        }
      }
    }
    return realGetProcAddress_(module, name);
  }

  static HMODULE WINAPI LoadLibraryExOfWindows7(LPCWSTR name, HANDLE file, DWORD flags) {
    constexpr DWORD searchFlags = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR |
                                  LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
                                  LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32 |
                                  LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
    if (flags & searchFlags) {
      ++refusedFlags_;
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return realLoadLibraryEx_(name, file, flags);
  }

  ReplacedImport getProcAddress_;
  ReplacedImport loadLibraryEx_;
  static inline decltype(&GetProcAddress) realGetProcAddress_ = nullptr;
  static inline decltype(&LoadLibraryExW) realLoadLibraryEx_ = nullptr;
  static inline int refusedFlags_ = 0;
};

class OnWindows7WithoutItsUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kernel32_.InPlace()) << "kernel32's imports not found in this program";
    lockedToSystem32_ = LockDllSearchToSystem32();
  }

  Windows7Kernel32 kernel32_;
  bool lockedToSystem32_ = true;
};

// There the program can only take the current directory out of the search
// (SetDllDirectoryW, which Wine does not follow for the current
// directory), and says so.
TEST_F(OnWindows7WithoutItsUpdate, TheSearchIsNotLockedToSystem32) {
  EXPECT_FALSE(lockedToSystem32_);
}

// What the window loads when first needed (shcore for the DPI, ole32 for
// the folder dialog, oleacc for a screen reader) comes from System32 by
// its full path.
TEST_F(OnWindows7WithoutItsUpdate, ASystemDllStillLoadsAndFromSystem32) {
  ASSERT_EQ(GetModuleHandleW(L"shcore.dll"), nullptr) << "already loaded";
  ScratchDirectory scratch;
  ASSERT_TRUE(CopyFileW(ToUtf16(TestProgramDirectory() + "\\" + BesideProgramDll).c_str(),
                        ToUtf16(scratch / "shcore.dll").c_str(), TRUE));
  CurrentDirectoryOverride currentDirectory(scratch.Path());

  const HMODULE shcore = LoadSystemLibrary(L"shcore.dll");
  ASSERT_NE(shcore, nullptr) << "error " << GetLastError();
  EXPECT_EQ(CompareStringOrdinal(ModulePath(shcore).c_str(), -1,
                                 (SystemFolder() + L"\\shcore.dll").c_str(), -1, TRUE),
            CSTR_EQUAL)
      << FromUtf16(ModulePath(shcore));
  EXPECT_NE(GetProcAddress(shcore, "GetDpiForMonitor"), nullptr) << "not the system's shcore";
  EXPECT_EQ(Windows7Kernel32::RefusedFlags(), 0) << "asked with flags that this Windows refuses";
  FreeLibrary(shcore);
}

TEST_F(OnWindows7WithoutItsUpdate, ADllOutsideSystem32IsNotLoaded) {
  ScratchDirectory scratch;
  ASSERT_TRUE(CopyFileW(ToUtf16(TestProgramDirectory() + "\\" + BesideProgramDll).c_str(),
                        ToUtf16(scratch / "halvex_in_current_directory.dll").c_str(), TRUE));
  CurrentDirectoryOverride currentDirectory(scratch.Path());
  for (const char* name : {BesideProgramDll, "halvex_in_current_directory.dll"}) {
    SCOPED_TRACE(name);
    const HMODULE loaded = LoadSystemLibrary(ToUtf16(name).c_str());
    EXPECT_EQ(loaded, nullptr) << "loaded from " << FromUtf16(ModulePath(loaded));
    if (loaded) FreeLibrary(loaded);
  }
}

}  // namespace
}  // namespace halvex::testing
