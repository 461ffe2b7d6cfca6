// Paths the system hands back in the extended-length form, as the user is
// shown them: as they would be typed.
#include "platform/win32/long_path_win32.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/utf16_win32.h"

namespace halvex {
namespace {

TEST(WithoutExtendedLengthPrefix, GivesThePathAsTyped) {
  const struct {
    const wchar_t* path;
    const wchar_t* shown;
  } cases[] = {
      {L"\\\\?\\C:\\scilab\\halvex\\Path.incl", L"C:\\scilab\\halvex\\Path.incl"},
      {L"\\\\?\\UNC\\server\\share\\halvex", L"\\\\server\\share\\halvex"},
      {L"C:\\scilab\\halvex", L"C:\\scilab\\halvex"},
      {L"\\\\server\\share", L"\\\\server\\share"},
      {L"\\\\?\\", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FromUtf16(c.path));
    EXPECT_EQ(WithoutExtendedLengthPrefix(c.path), c.shown);
  }
}

// Only where Win32 reads the plain form as the same name: a dot that ends
// a directory's name, or a space that ends the file's, which it would
// drop, keeps the prefix.
TEST(PlainFormOf, KeepsThePrefixWhereThePlainFormNamesAnotherFile) {
  const struct {
    const wchar_t* path;
    const wchar_t* shown;
  } cases[] = {
      {L"\\\\?\\C:\\scilab\\halvex\\Path.incl", L"C:\\scilab\\halvex\\Path.incl"},
      {L"\\\\?\\C:\\scilab\\halvex.\\Path.incl", L"\\\\?\\C:\\scilab\\halvex.\\Path.incl"},
      {L"\\\\?\\C:\\scilab\\halvex\\Path.incl ", L"\\\\?\\C:\\scilab\\halvex\\Path.incl "},
      {L"C:\\scilab\\halvex", L"C:\\scilab\\halvex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FromUtf16(c.path));
    EXPECT_EQ(PlainFormOf(c.path), c.shown);
  }
}

}  // namespace
}  // namespace halvex
