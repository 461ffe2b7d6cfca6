// The two installed files, byte for byte, for the directories people type.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/expected_files.h"
#include "platform/platform.h"
#include "tests/support/file_system_doubles.h"
#include "core/loader_script.h"
#include "core/path_incl.h"

namespace halvex {
namespace {

using testing::ExpectedLoaderScript;
using testing::ExpectedPathIncl;
using testing::MemoryFileSystem;

struct DirectoryCase {
  const char* name;
  std::string scilabDir;
  std::string halvexDir;
  // What the files must hold for them.
  std::string scidir, halvexdir, halvexdir1, scidir1;
  std::string sceValue;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DirectoryCase& c, std::ostream* out) { *out << c.name; }

std::string PrintCaseName(const ::testing::TestParamInfo<DirectoryCase>& info) {
  return info.param.name;
}

class InstalledFiles : public ::testing::TestWithParam<DirectoryCase> {};

const DirectoryCase Cases[] = {
    {"Defaults", "C:\\scilab\\scilab-2.6", "C:\\scilab\\halvex", "C:/scilab/scilab-2.6",
     "C:/scilab/halvex", "C:\\scilab\\halvex", "C:\\scilab\\scilab-2.6", "C:/scilab/halvex"},
    {"MixedSeparators", "C:\\a/b\\c", "D:\\x/y", "C:/a/b/c", "D:/x/y", "D:\\x/y", "C:\\a/b\\c",
     "D:/x/y"},
    {"Unc", "\\\\server\\share\\scilab", "\\\\server\\share", "//server/share/scilab",
     "//server/share", "\\\\server\\share", "\\\\server\\share\\scilab", "//server/share"},
    {"NoBackslash", "D:/scilab", "D:/tools/halvex", "D:/scilab", "D:/tools/halvex",
     "D:/tools/halvex", "D:/scilab", "D:/tools/halvex"},
    {"Spaces", "C:\\Program Files\\scilab 2.6", "C:\\Program Files\\halvex",
     "C:/Program Files/scilab 2.6", "C:/Program Files/halvex", "C:\\Program Files\\halvex",
     "C:\\Program Files\\scilab 2.6", "C:/Program Files/halvex"},
    {"LeadingAndTrailingSpaces", " C:\\s ", "  C:\\h  ", " C:/s ", "  C:/h  ", "  C:\\h  ",
     " C:\\s ", "  C:/h  "},
    {"RepeatedSeparators", "C:\\\\s", "C:\\h\\\\x", "C://s", "C:/h//x", "C:\\h\\\\x", "C:\\\\s",
     "C:/h//x"},
    {"Empty", "", "", "", "", "", "", ""},
    {"Relative", "scilab", "halvex", "scilab", "halvex", "halvex", "scilab", "halvex"},
    // A final backslash would continue the make line into the next one.
    {"TrailingBackslash", "C:\\s\\", "C:\\x\\", "C:/s/", "C:/x/", "C:\\x^\\", "C:\\s^\\", "C:/x/"},
    {"TrailingDoubleBackslash", "C:\\s", "C:\\x\\\\", "C:/s", "C:/x//", "C:\\x\\^\\", "C:\\s",
     "C:/x//"},
    // Characters that mean something to nmake or to Scilab.
    {"Hash", "C:\\s#1", "C:\\h#2", "C:/s^#1", "C:/h^#2", "C:\\h^#2", "C:\\s^#1", "C:/h#2"},
    {"Dollar", "C:\\$s", "C:\\$(h)", "C:/$$s", "C:/$$(h)", "C:\\$$(h)", "C:\\$$s", "C:/$(h)"},
    {"Caret", "C:\\s^", "C:\\^h", "C:/s^^", "C:/^^h", "C:\\^^h", "C:\\s^^", "C:/^h"},
    {"Apostrophe", "C:\\it's", "C:\\it's", "C:/it's", "C:/it's", "C:\\it's", "C:\\it's",
     "C:/it''s"},
    {"DoubleQuote", "C:\\s", "C:\\say \"hi\"", "C:/s", "C:/say \"hi\"", "C:\\say \"hi\"", "C:\\s",
     "C:/say \"\"hi\"\""},
    {"ScilabCodeAfterQuote", "C:\\s", "C:\\x';unix('del *", "C:/s", "C:/x';unix('del *",
     "C:\\x';unix('del *", "C:\\s", "C:/x'';unix(''del *"},
};

INSTANTIATE_TEST_SUITE_P(Directories, InstalledFiles, ::testing::ValuesIn(Cases), PrintCaseName);

TEST_P(InstalledFiles, PathInclHoldsBothDirectoriesInBothForms) {
  const DirectoryCase& c = GetParam();
  MemoryFileSystem files;
  ASSERT_FALSE(
      WritePathIncl({c.scilabDir, c.halvexDir}, files, SystemFileEncoding(), SystemRandomSource()));

  const std::string path = c.halvexDir + PathSeparator + "Path.incl";
  ASSERT_EQ(files.files.size(), 1u);
  ASSERT_EQ(files.files.count(path), 1u) << "written at " << files.files.begin()->first;
  EXPECT_EQ(files.files[path], ExpectedPathIncl(c.scidir, c.halvexdir, c.halvexdir1, c.scidir1));
}

TEST_P(InstalledFiles, LoaderScriptHoldsTheToolboxDirectory) {
  const DirectoryCase& c = GetParam();
  MemoryFileSystem files;
  ASSERT_FALSE(WriteLoaderScript({c.scilabDir, c.halvexDir}, files, SystemFileEncoding(),
                                 SystemRandomSource()));

  const std::string path = c.halvexDir + PathSeparator + "halvex.sce";
  ASSERT_EQ(files.files.size(), 1u);
  ASSERT_EQ(files.files.count(path), 1u) << "written at " << files.files.begin()->first;
  EXPECT_EQ(files.files[path], ExpectedLoaderScript(c.sceValue));
}

TEST(LoaderScript, ScilabDirectoryPlaysNoPart) {
  MemoryFileSystem first, second;
  ASSERT_FALSE(WriteLoaderScript({"C:\\scilab\\scilab-2.6", "C:\\h"}, first, SystemFileEncoding(),
                                 SystemRandomSource()));
  ASSERT_FALSE(WriteLoaderScript({"E:\\other\\scilab-4.0 'x' #$", "C:\\h"}, second,
                                 SystemFileEncoding(), SystemRandomSource()));
  EXPECT_EQ(first.files, second.files);
}

}  // namespace
}  // namespace halvex
