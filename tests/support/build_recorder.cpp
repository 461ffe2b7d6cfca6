#include "tests/support/build_recorder.h"

#include <filesystem>

#include "tests/support/test_environment.h"

namespace halvex::testing {

std::string FakeNmakeDirectory() {
  return (std::filesystem::u8path(TestProgramDirectory()) / HALVEX_FAKE_NMAKE_FROM_TEST)
      .lexically_normal()
      .u8string();
}

std::string ExpectedNmakeRecord(const std::string& workingDirectory) {
#ifdef _WIN32
  const char* show = "3";  // SW_SHOWMAXIMIZED
#else
  const char* show = "none";  // POSIX has no window to show
#endif
  return "command=nmake /f Makefile.mak\ncwd=" + workingDirectory + "\nshow=" + show + "\n";
}

}  // namespace halvex::testing
