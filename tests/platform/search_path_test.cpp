// The directories of PATH that the Windows launcher looks in for nmake.
#include "platform/search_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvex {
namespace {

TEST(AbsoluteSearchDirectories, KeepsOnlyAbsoluteEntriesWithoutTheirQuotes) {
  using Directories = std::vector<std::string>;
  const struct {
    const char* path;
    Directories directories;
  } cases[] = {
      {"", {}},
      {"C:\\Windows\\system32;C:\\Windows", {"C:\\Windows\\system32", "C:\\Windows"}},
      {";;C:\\a;;", {"C:\\a"}},
      {"\"C:\\Program Files\\VC\\bin\";D:\\b", {"C:\\Program Files\\VC\\bin", "D:\\b"}},
      {"\"C:\\odd;name\";E:\\", {"C:\\odd;name", "E:\\"}},
      {"z:/tools/bin", {"z:/tools/bin"}},
      {"\\\\server\\share\\bin;//server/share", {"\\\\server\\share\\bin", "//server/share"}},
      {"\\\\?\\C:\\long", {"\\\\?\\C:\\long"}},
      // Relative to the current directory or drive: never searched.
      {".;bin;..\\bin;C:bin;\\bin;C:;\"\";\\\\;\\\\\\x", {}},
      {"%SystemRoot%\\system32;C:\\a", {"C:\\a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(AbsoluteSearchDirectories(c.path), c.directories);
  }
}

TEST(AbsolutePosixSearchDirectories, KeepsOnlyEntriesThatStartAtTheRoot) {
  using Directories = std::vector<std::string>;
  const struct {
    const char* path;
    Directories directories;
  } cases[] = {
      {"", {}},
      {"/usr/local/bin:/usr/bin", {"/usr/local/bin", "/usr/bin"}},
      {"/", {"/"}},
      // Empty entries and relative ones name the current directory or a
      // place below it: never searched.
      {":/usr/bin", {"/usr/bin"}},
      {"/usr/bin:", {"/usr/bin"}},
      {"a::b", {}},
      {".:/usr/bin:..:bin:./bin:~/bin", {"/usr/bin"}},
      {"::", {}},
      {"C:\\tools;/opt/x", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(AbsolutePosixSearchDirectories(c.path), c.directories);
  }
}

}  // namespace
}  // namespace halvex
