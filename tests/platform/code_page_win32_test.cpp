// The system's conversion to a Windows code page, as the files' encoding:
// characters it has become their bytes there, and a character it lacks is
// refused instead of turning into '?' or a look-alike. Each code page is
// asked for by its number, whatever the system's own is.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/code_page_encoding_win32.h"
#include "tests/support/expected_files.h"
#include "tests/support/expected_messages.h"
#include "core/install_run.h"
#include "tests/support/launcher_doubles.h"
#include "tests/support/run_services.h"
#include "core/line_writer.h"
#include "tests/support/test_files.h"
#include "platform/win32/utf16_win32.h"

namespace halvex {
namespace {

using testing::DirectoryEntries;
using testing::ExpectedLoaderScript;
using testing::ExpectedPathIncl;
using testing::ForwardSlashes;
using testing::ReadFileBytes;
using testing::ScratchDirectory;

Error RunWithoutBuild(const InstallSettings& settings,
                      FileEncoding& encoding = SystemFileEncoding()) {
  NoLauncher noBuild;
  return RunInstall(settings, testing::ServicesWith(SystemFileSystem(), noBuild, encoding)).error;
}

class CodePage1252 : public ::testing::Test {
 protected:
  CodePageEncoding codePage{1252};
};

TEST_F(CodePage1252, LatinCharactersBecomeTheirBytesThere) {
  ScratchDirectory parent;
  // "Müller €" in UTF-8, and as code page 1252 holds it.
  const std::string toolbox = parent / "M\xC3\xBCller \xE2\x82\xAC";
  const std::string toolboxAnsi = parent.Path() + "\\M\xFCller \x80";
  testing::MakeDirectory(toolbox);

  ASSERT_FALSE(RunWithoutBuild({"C:\\Programme\\Sc\xC3\xAF", toolbox}, codePage));

  const std::string slashes = ForwardSlashes(toolboxAnsi);
  EXPECT_EQ(ReadFileBytes(toolbox + "\\Path.incl"),
            ExpectedPathIncl("C:/Programme/Sc\xEF", slashes, toolboxAnsi, "C:\\Programme\\Sc\xEF"));
  EXPECT_EQ(ReadFileBytes(toolbox + "\\halvex.sce"), ExpectedLoaderScript(slashes));
}

TEST_F(CodePage1252, CharacterOutsideTheCodePageIsRefusedBeforeWriting) {
  const std::string CodePageWords =
      "they are written in this system's Windows ANSI code page (code page 1252), which has no "
      "such character.";
  ScratchDirectory toolbox;
  const struct {
    InstallSettings settings;
    std::string message;
  } cases[] = {
      // Without WC_NO_BEST_FIT_CHARS "Ā" would quietly become "A".
      {{"C:\\\xC4\x80", toolbox.Path()},
       "The Scilab directory \"C:\\\xC4\x80\" holds the character \"\xC4\x80\" (U+0100), which "
       "Path.incl and halvex.sce cannot hold: " +
           CodePageWords + " Nothing was written. " + testing::CodePageAdvice("code page 1252")},
      {{"C:\\s", toolbox.Path() + "\\\xE6\xBC\xA2"},
       "The Halvex directory \"" + toolbox.Path() +
           "\\\xE6\xBC\xA2\" holds the character "
           "\"\xE6\xBC\xA2\" (U+6F22), which Path.incl and halvex.sce cannot hold: " +
           CodePageWords + " Nothing was written. " + testing::CodePageAdvice("code page 1252")},
      {{"C:\\\xF0\x9F\x98\x80", toolbox.Path()},
       "The Scilab directory \"C:\\\xF0\x9F\x98\x80\" holds the character \"\xF0\x9F\x98\x80\" "
       "(U+1F600), which Path.incl and halvex.sce cannot hold: " +
           CodePageWords + " Nothing was written. " + testing::CodePageAdvice("code page 1252")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Error error = RunWithoutBuild(c.settings, codePage);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error.HasNumber());
    EXPECT_EQ(error.Message(), c.message);
    EXPECT_TRUE(DirectoryEntries(toolbox.Path()).empty());
  }
}

// The writer itself refuses such a text too, whoever calls it.
TEST_F(CodePage1252, WriterRefusesTextTheCodePageLacks) {
  ScratchDirectory directory;
  const std::string path = directory / "out.txt";
  testing::WriteFileBytes(path, "old\r\n");
  {
    LineWriter writer(SystemFileSystem(), codePage, SystemRandomSource());
    ASSERT_FALSE(writer.Open(path));
    ASSERT_FALSE(writer.WriteLine("fine"));
    const Error error = writer.WriteLine("C:\\\xC4\x80");
    ASSERT_TRUE(error);
    EXPECT_EQ(error.Number(), static_cast<std::uint32_t>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(error.Action(), "Cannot write \"" + path + "\"");
  }
  EXPECT_EQ(ReadFileBytes(path), "old\r\n");
  EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"out.txt"});
}

// In code page 932 the second byte of many characters is 0x5C, the byte of
// "\". Slashes are replaced before the conversion, so those bytes survive.
TEST(CodePage932, SecondBytesThatLookLikeBackslashesSurvive) {
  CodePageEncoding codePage(932);
  ScratchDirectory parent;
  // "表" (U+8868) is 0x95 0x5C in code page 932.
  const std::string toolbox = parent / "\xE8\xA1\xA8";
  const std::string toolboxAnsi = parent.Path() + "\\\x95\x5C";
  testing::MakeDirectory(toolbox);

  ASSERT_FALSE(RunWithoutBuild({"C:\\\xE8\xA1\xA8\\s", toolbox}, codePage));

  const std::string slashes = ForwardSlashes(parent.Path() + "\\") + "\x95\x5C";
  EXPECT_EQ(ReadFileBytes(toolbox + "\\Path.incl"),
            ExpectedPathIncl("C:/\x95\x5C/s", slashes, toolboxAnsi, "C:\\\x95\x5C\\s"));
  EXPECT_EQ(ReadFileBytes(toolbox + "\\halvex.sce"), ExpectedLoaderScript(slashes));
}

// ASCII text is its own bytes only in a code page that says so: the ANSI
// code pages, where it is taken as it is, but not an EBCDIC one.
TEST(CodePages, AsciiTextBecomesTheCodePagesOwnBytes) {
  const struct {
    unsigned codePage;
    std::string text;
    std::string bytes;
  } cases[] = {
      {1252, "C:\\scilab\\halvex", "C:\\scilab\\halvex"},
      {932, "printf('--> help halvex')", "printf('--> help halvex')"},
      {37, "Az\\", "\xC1\xA9\xE0"},
      {37, "Az\\\xC3\xA4", "\xC1\xA9\xE0\x43"},  // with an "ä" too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + ": " + c.text);
    CodePageEncoding encoding(c.codePage);
    std::string bytes = "x";
    ASSERT_FALSE(encoding.Encode(c.text, bytes));
    EXPECT_EQ(bytes, "x" + c.bytes);
  }
}

// Paths past MAX_PATH work, typed as usual.
TEST(LongPaths, ToolboxDirectoryLongerThanMaxPath) {
  ScratchDirectory parent;
  std::wstring directory = L"\\\\?\\" + ToUtf16(parent.Path());
  std::string typed = parent.Path();
  for (int level = 0; level < 6; ++level) {
    const std::string name(60, static_cast<char>('a' + level));
    directory += L"\\" + ToUtf16(name);
    typed += "\\" + name;
    ASSERT_TRUE(CreateDirectoryW(directory.c_str(), nullptr)) << GetLastError();
  }
  ASSERT_GT(typed.size(), static_cast<size_t>(MAX_PATH));

  ASSERT_FALSE(RunWithoutBuild({"C:\\s", typed}));

  auto read = [&](const wchar_t* name) {
    HANDLE file = CreateFileW((directory + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    std::string bytes(4096, '\0');
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
  };
  const std::string slashes = ForwardSlashes(typed);
  EXPECT_EQ(read(L"Path.incl"), ExpectedPathIncl("C:/s", slashes, typed, "C:\\s"));
  EXPECT_EQ(read(L"halvex.sce"), ExpectedLoaderScript(slashes));

  // Take the tree down from the bottom: it is too deep for ordinary calls.
  DeleteFileW((directory + L"\\Path.incl").c_str());
  DeleteFileW((directory + L"\\halvex.sce").c_str());
  while (directory.size() > 4 + ToUtf16(parent.Path()).size()) {
    RemoveDirectoryW(directory.c_str());
    directory.resize(directory.rfind(L'\\'));
  }
}

}  // namespace
}  // namespace halvex
