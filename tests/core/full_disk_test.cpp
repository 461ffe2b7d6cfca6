// A real full disk: the run fails with the platform's disk-full error,
// and the files of the previous installation are still whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "core/install_run.h"
#include "tests/support/expected_files.h"
#include "tests/support/launcher_doubles.h"
#include "tests/support/platform_errors.h"
#include "tests/support/run_services.h"
#include "tests/support/test_files.h"

namespace halvex {
namespace {

using testing::DirectoryEntries;
using testing::PathExists;
using testing::ReadFileBytes;

// Writes until not one more byte fits.
void FillUp(const std::string& path) {
  std::ofstream filler(std::filesystem::u8path(path), std::ios::binary);
  for (size_t chunk = 4096; chunk > 0 && filler; chunk /= 2) {
    const std::string bytes(chunk, 'f');
    while (filler.write(bytes.data(), static_cast<std::streamsize>(chunk)).flush()) {
    }
    filler.clear();
  }
}

TEST(FullDisk, OldFilesSurviveAFailedRun) {
  const char* variable = std::getenv("HALVEX_TINY_FS");
  if (!variable) GTEST_SKIP() << "HALVEX_TINY_FS names no small file system";
  const std::string directory = variable;
  if (!PathExists(FilePathIn(directory, ".tiny-fs"))) {
    const std::string reason = directory + ".reason";
    GTEST_SKIP() << (PathExists(reason) ? ReadFileBytes(reason) : "no small file system mounted");
  }
  NoLauncher noBuild;
  const InstallServices services = testing::ServicesWith(SystemFileSystem(), noBuild);
  const std::string pathIncl = FilePathIn(directory, "Path.incl");
  const std::string script = FilePathIn(directory, "halvex.sce");
  const std::string filler = FilePathIn(directory, "filler");

  ASSERT_FALSE(RunInstall({"C:\\scilab\\scilab-2.6", directory}, services).Failed());
  const std::string goodPathIncl = ReadFileBytes(pathIncl);
  const std::string goodScript = ReadFileBytes(script);
  FillUp(filler);

  const Error error =
      RunInstall({"D:\\a\\much\\longer\\scilab\\directory", directory}, services).error;
  ASSERT_TRUE(error) << "no error on a full disk";
  EXPECT_EQ(error.Number(), testing::DiskFullError) << error.Message();
  EXPECT_EQ(error.Action(), "Cannot write \"" + pathIncl + "\"");
  EXPECT_EQ(ReadFileBytes(pathIncl), goodPathIncl);
  EXPECT_EQ(ReadFileBytes(script), goodScript);
  EXPECT_EQ(DirectoryEntries(directory),
            testing::WithLockFileLeft({".tiny-fs", "Path.incl", "filler", "halvex.sce"}));
  std::filesystem::remove(std::filesystem::u8path(filler));
}

}  // namespace
}  // namespace halvex
