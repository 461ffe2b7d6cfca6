// The installed files hold the directories in the file encoding: on
// Windows a code page, where a character it has becomes its bytes there
// and a character it lacks is refused before anything is written, never
// turned into '?' or a look-alike. Each code page is a row, run on every
// platform with that code page in the system's place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/code_page_doubles.h"
#include "tests/support/expected_files.h"
#include "tests/support/expected_messages.h"
#include "core/failure_message.h"
#include "core/install_run.h"
#include "tests/support/launcher_doubles.h"
#include "tests/support/run_services.h"
#include "core/line_writer.h"
#include "tests/support/test_files.h"

namespace halvex {
namespace {

using testing::DirectoryEntries;
using testing::ExpectedLoaderScript;
using testing::ExpectedPathIncl;
using testing::ForwardSlashes;
using testing::ReadFileBytes;
using testing::ScratchDirectory;

InstallOutcome RunIn(FileEncoding& encoding, const InstallSettings& settings) {
  NoLauncher noBuild;
  return RunInstall(settings, testing::ServicesWith(SystemFileSystem(), noBuild, encoding));
}

// Characters the code page has become their bytes there. In code page 932
// the second byte of many characters is 0x5C, the byte of "\": slashes
// are replaced before the conversion, so those bytes survive.
TEST(CodePage, CharactersItHasBecomeTheirBytesThere) {
  const struct {
    const char* what;
    std::function<testing::TableCodePage()> codePage;
    std::string name;  // the toolbox directory's last name, in UTF-8
    std::string nameBytes;
    std::string scilab;  // as typed, with backslashes
    std::string scilabBytes;
    std::string scilabSlashes;  // those bytes with forward slashes
  } cases[] = {
      {"1252: Latin letters and the euro", testing::CodePage1252, "M\xC3\xBCller \xE2\x82\xAC",
       "M\xFCller \x80", "C:\\Programme\\Sc\xC3\xAF", "C:\\Programme\\Sc\xEF",
       "C:/Programme/Sc\xEF"},
      {"932: second bytes that look like backslashes", testing::CodePage932, "\xE8\xA1\xA8",
       "\x95\x5C", "C:\\\xE8\xA1\xA8\\s", "C:\\\x95\x5C\\s", "C:/\x95\x5C/s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TableCodePage codePage = c.codePage();
    ScratchDirectory parent;
    const std::string toolbox = parent / c.name;
    testing::MakeDirectory(toolbox);

    ASSERT_FALSE(RunIn(codePage, {c.scilab, toolbox}).Failed());

    const std::string typed = parent.Path() + PathSeparator + c.nameBytes;
    const std::string slashes = ForwardSlashes(parent.Path() + PathSeparator) + c.nameBytes;
    EXPECT_EQ(ReadFileBytes(FilePathIn(toolbox, "Path.incl")),
              ExpectedPathIncl(c.scilabSlashes, slashes, typed, c.scilabBytes));
    EXPECT_EQ(ReadFileBytes(FilePathIn(toolbox, "halvex.sce")), ExpectedLoaderScript(slashes));
  }
}

// A character the code page lacks is refused, by name, before anything is
// written.
TEST(CodePage, CharacterItLacksIsRefusedBeforeWriting) {
  const auto words = [](const std::string& name) {
    return "which Path.incl and halvex.sce cannot hold: they are written in this system's "
           "Windows ANSI code page (" +
           name + "), which has no such character. Nothing was written. " +
           testing::CodePageAdvice(name);
  };
  ScratchDirectory toolbox;
  const struct {
    const char* what;
    std::function<testing::TableCodePage()> codePage;
    InstallSettings settings;
    std::string told;
  } cases[] = {
      // Without WC_NO_BEST_FIT_CHARS "Ā" would quietly become "A".
      {"1252: a letter with a macron",
       testing::CodePage1252,
       {"C:\\\xC4\x80", toolbox.Path()},
       "The Scilab directory \"C:\\\xC4\x80\" holds the character \"\xC4\x80\" (U+0100), " +
           words("code page 1252")},
      {"1252: a Han character",
       testing::CodePage1252,
       {"C:\\s", toolbox.Path() + PathSeparator + "\xE6\xBC\xA2"},
       "The Halvex directory \"" + toolbox.Path() + PathSeparator +
           "\xE6\xBC\xA2\" holds the character \"\xE6\xBC\xA2\" (U+6F22), " +
           words("code page 1252")},
      {"1252: an emoji",
       testing::CodePage1252,
       {"C:\\\xF0\x9F\x98\x80", toolbox.Path()},
       "The Scilab directory \"C:\\\xF0\x9F\x98\x80\" holds the character \"\xF0\x9F\x98\x80\" "
       "(U+1F600), " +
           words("code page 1252")},
      {"932: an emoji",
       testing::CodePage932,
       {"C:\\\xF0\x9F\x98\x80", toolbox.Path()},
       "The Scilab directory \"C:\\\xF0\x9F\x98\x80\" holds the character \"\xF0\x9F\x98\x80\" "
       "(U+1F600), " +
           words("code page 932")},
      {"932: the euro",
       testing::CodePage932,
       {"C:\\s", toolbox.Path() + "\xE2\x82\xAC"},
       "The Halvex directory \"" + toolbox.Path() +
           "\xE2\x82\xAC\" holds the character \"\xE2\x82\xAC\" (U+20AC), " +
           words("code page 932")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TableCodePage codePage = c.codePage();
    const InstallOutcome outcome = RunIn(codePage, c.settings);
    ASSERT_TRUE(outcome.Failed());
    EXPECT_FALSE(outcome.error.HasNumber());
    EXPECT_EQ(FailureMessage(outcome), std::vector<std::string>{c.told});
    EXPECT_TRUE(DirectoryEntries(toolbox.Path()).empty());
  }
}

// The writer itself refuses such a text too, whoever calls it, and the
// old file stays.
TEST(CodePage, WriterRefusesTextTheCodePageLacks) {
  for (testing::TableCodePage codePage : {testing::CodePage1252(), testing::CodePage932()}) {
    SCOPED_TRACE(codePage.Name());
    ScratchDirectory directory;
    const std::string path = directory / "out.txt";
    testing::WriteFileBytes(path, "old\r\n");
    {
      LineWriter writer(SystemFileSystem(), codePage, SystemRandomSource());
      ASSERT_FALSE(writer.Open(path));
      ASSERT_FALSE(writer.WriteLine("fine"));
      const Error error = writer.WriteLine("C:\\\xF0\x9F\x98\x80");
      ASSERT_TRUE(error);
      EXPECT_EQ(error.Action(), "Cannot write \"" + path + "\"");
    }
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
    EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"out.txt"});
  }
}

}  // namespace
}  // namespace halvex
