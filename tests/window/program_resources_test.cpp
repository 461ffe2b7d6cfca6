// What halvex-setup.exe carries besides its code: the manifest that
// Windows reads before the program starts, and the version resource that
// Explorer shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/build_tree_path.h"
#include "tests/support/test_files.h"
#include "platform/win32/utf16_win32.h"

namespace halvex::testing {
namespace {

std::wstring Program() { return ToUtf16(BuildTreePath(HALVEX_SETUP_EXE)); }

class ProgramResources : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = LoadLibraryExW(Program().c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program_, nullptr) << "error " << GetLastError();
  }
  void TearDown() override {
    if (program_) FreeLibrary(program_);
  }

  std::string Resource(const wchar_t* type, const wchar_t* name) const {
    const HRSRC found = FindResourceW(program_, name, type);
    if (!found) return {};
    const HGLOBAL loaded = LoadResource(program_, found);
    return std::string(static_cast<const char*>(LockResource(loaded)),
                       SizeofResource(program_, found));
  }

  HMODULE program_ = nullptr;
};

TEST_F(ProgramResources, ManifestIsTheProgramsOwn) {
  const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(manifest.empty()) << "no manifest with the id Windows reads at process start";
  EXPECT_EQ(manifest, ReadFileBytes(BuildTreePath(HALVEX_BUILT_MANIFEST)));
}

TEST_F(ProgramResources, ManifestDeclaresWhatWindowsNeedsToKnow) {
  const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  // The project's version in Windows' four parts.
  const std::string identity =
      R"(name="Halvex.Setup" version=")" + std::to_string(HALVEX_PROJECT_VERSION_MAJOR) + "." +
      std::to_string(HALVEX_PROJECT_VERSION_MINOR) + "." +
      std::to_string(HALVEX_PROJECT_VERSION_PATCH) + R"(.0" processorArchitecture="x86"/>)";
  const char* const declarations[] = {
      identity.c_str(),
      // Common Controls 6: visual styles.
      R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
      // Not elevated, although the name holds "setup".
      R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
      R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>)",
      R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>)",
      R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>)",
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
  };
  for (const char* declaration : declarations) {
    EXPECT_NE(manifest.find(declaration), std::string::npos) << declaration;
  }
}

std::wstring VersionString(const std::string& block, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) {
    return L"(missing)";
  }
  return std::wstring(value, length > 0 ? length - 1 : 0);
}

TEST(ProgramVersion, DescribesHalvexSetupWithTheProjectsVersion) {
  const std::wstring program = Program();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));

  const std::string projectVersion = HALVEX_PROJECT_VERSION;  // ASCII
  const std::wstring version(projectVersion.begin(), projectVersion.end());
  EXPECT_EQ(VersionString(block, L"FileDescription"), L"Halvex Setup");
  EXPECT_EQ(VersionString(block, L"ProductName"), L"Halvex Setup");
  EXPECT_EQ(VersionString(block, L"FileVersion"), version);
  EXPECT_EQ(VersionString(block, L"ProductVersion"), version);
  EXPECT_EQ(VersionString(block, L"OriginalFilename"), L"halvex-setup.exe");

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS,
            MAKELONG(HALVEX_PROJECT_VERSION_MINOR, HALVEX_PROJECT_VERSION_MAJOR));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, HALVEX_PROJECT_VERSION_PATCH));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

}  // namespace
}  // namespace halvex::testing
