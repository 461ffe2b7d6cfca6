#include "tests/window/program_fixture.h"

#include <windows.h>

#include "core/install_settings.h"
#include "platform/win32/utf16_win32.h"

namespace halvex::testing {

namespace {

constexpr const char* InstalledFiles[] = {"Path.incl", "halvex.sce"};

}  // namespace

void RemoveFile(const std::string& path) {
  const std::wstring wide = ToUtf16(path);
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(wide.c_str());
}

std::string ProgramTest::DefaultHalvexFile(const std::string& name) {
  return std::string(DefaultHalvexDir) + "\\" + name;
}

void ProgramTest::SetUp() {
  ASSERT_EQ(GetACP(), 1252u) << "the expected file bytes are in code page 1252";
  workingDirectory_ = scratch_ / "cwd";
  MakeDirectory(workingDirectory_);
  // The build runs there, and starts only with the toolbox's makefile.
  WriteFileBytes(workingDirectory_ + "\\Makefile.mak", "");
  nmakeLog_ = scratch_ / "nmake.log";

  for (const std::string directory : {"C:\\scilab", DefaultScilabDir, DefaultHalvexDir}) {
    if (!PathExists(directory)) {
      MakeDirectory(directory);
      createdDirectories_.insert(createdDirectories_.begin(), directory);
    }
  }
  for (const char* name : InstalledFiles) RemoveFile(DefaultHalvexFile(name));
  defaultHalvexEntries_ = DirectoryEntries(DefaultHalvexDir);
}

void ProgramTest::TearDown() {
  for (const char* name : InstalledFiles) RemoveFile(DefaultHalvexFile(name));
  for (const std::string& directory : createdDirectories_) {
    RemoveDirectoryW(ToUtf16(directory).c_str());
  }
}

std::unique_ptr<SetupProgram> ProgramTest::Start() const {
  return std::make_unique<SetupProgram>(workingDirectory_, nmakeLog_);
}

void ProgramTest::ExpectNothingWrittenOrStarted() const {
  EXPECT_EQ(DirectoryEntries(DefaultHalvexDir), defaultHalvexEntries_);
  EXPECT_EQ(DirectoryEntries(workingDirectory_), std::vector<std::string>{"Makefile.mak"});
  EXPECT_FALSE(PathExists(nmakeLog_)) << "the build was started";
}

void ProgramTest::ExpectBuildStarted() const {
  ASSERT_TRUE(PathExists(nmakeLog_)) << "the build was not started";
  EXPECT_EQ(ReadFileBytes(nmakeLog_),
            "command=nmake /f Makefile.mak\ncwd=" + workingDirectory_ + "\nshow=3\n");
}

}  // namespace halvex::testing
