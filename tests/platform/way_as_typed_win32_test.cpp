// Whether the fast way to the toolbox directory may stand for the walk one
// component at a time: only where the system's final path of the directory
// is exactly the path typed, so that no link, junction or mount point was
// on the way.
#include "way_as_typed_win32.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(ReachedAsTyped, OnlyAPathTheSystemGivesBackExactlyAsTyped) {
  const struct {
    const wchar_t* what;
    const wchar_t* typed;
    const wchar_t* final;
    const wchar_t* withinVolume;
    bool reached;
  } cases[] = {
      {L"the same path", L"C:\\scilab\\halvex\\", L"\\\\?\\C:\\scilab\\halvex", L"\\scilab\\halvex",
       true},
      {L"the drive letter typed in lower case", L"c:\\scilab\\halvex", L"\\\\?\\C:\\scilab\\halvex",
       L"\\scilab\\halvex", true},
      {L"typed in the extended-length form", L"\\\\?\\C:\\scilab\\halvex\\",
       L"\\\\?\\C:\\scilab\\halvex", L"\\scilab\\halvex", true},
      {L"without a trailing separator", L"C:\\scilab\\halvex", L"\\\\?\\C:\\scilab\\halvex",
       L"\\scilab\\halvex", true},
      {L"a name typed in another case", L"C:\\Scilab\\halvex\\", L"\\\\?\\C:\\scilab\\halvex",
       L"\\scilab\\halvex", false},
      {L"a junction in the middle", L"C:\\scilab\\link\\halvex\\", L"\\\\?\\C:\\elsewhere\\halvex",
       L"\\elsewhere\\halvex", false},
      {L"a junction to another drive with the same path", L"C:\\scilab\\halvex\\",
       L"\\\\?\\D:\\scilab\\halvex", L"\\scilab\\halvex", false},
      {L"a mount point on the way", L"C:\\mnt\\halvex\\", L"\\\\?\\C:\\mnt\\halvex", L"\\halvex",
       false},
      {L"a short 8.3 name", L"C:\\PROGRA~1\\halvex\\", L"\\\\?\\C:\\Program Files\\halvex",
       L"\\Program Files\\halvex", false},
      {L"a share", L"\\\\server\\share\\halvex\\", L"\\\\?\\UNC\\server\\share\\halvex",
       L"\\share\\halvex", false},
      {L"a share in the extended-length form", L"\\\\?\\UNC\\server\\share\\halvex\\",
       L"\\\\?\\UNC\\server\\share\\halvex", L"\\share\\halvex", false},
      {L"a volume by its GUID", L"\\\\?\\Volume{0b1e}\\halvex\\", L"\\\\?\\Volume{0b1e}\\halvex",
       L"\\halvex", false},
      {L"a final path without the extended-length prefix", L"C:\\scilab\\halvex\\",
       L"C:\\scilab\\halvex", L"\\scilab\\halvex", false},
      {L"a final path that is longer", L"C:\\scilab\\", L"\\\\?\\C:\\scilab\\halvex",
       L"\\scilab\\halvex", false},
      {L"nothing given back", L"C:\\scilab\\halvex\\", L"", L"", false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(ReachedAsTyped(row.typed, row.final, row.withinVolume), row.reached) << row.what;
  }
}

}  // namespace
}  // namespace halvex
