#pragma once

// The Visual C++ build tools as the launcher finds them where PATH has no
// nmake, stood in for (Windows): the stand-in locator (tests/tools'
// fake_vswhere) at its fixed place, in the test prefix's own 32-bit
// Program Files folder, names an installation whose vcvars32.bat puts the
// stand-in nmake's folder on PATH. The locator answers only the runs that
// set its variable (AskedBy), so a copy left there misleads no other
// test.
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/win32/build_tools_win32.h"
#include "tests/support/test_files.h"

namespace halvex::testing {

class BuildToolsStandInFor {
 public:
  BuildToolsStandInFor(const std::string& installation, const std::string& fakeLocator,
                       const std::string& fakeNmakeFolder)
      : studio_(SystemBuildTools().ProgramFilesX86() + "\\Microsoft Visual Studio"),
        installation_(installation) {
    namespace fs = std::filesystem;
    locator = studio_ + "\\Installer\\vswhere.exe";
    vcvars = installation + "\\VC\\Auxiliary\\Build\\vcvars32.bat";
    fs::create_directories(fs::u8path(studio_ + "\\Installer"));
    fs::copy_file(fs::u8path(fakeLocator), fs::u8path(locator),
                  fs::copy_options::overwrite_existing);
    fs::create_directories(fs::u8path(installation + "\\VC\\Auxiliary\\Build"));
    WriteFileBytes(vcvars, "@set \"PATH=" + fakeNmakeFolder + ";%PATH%\"\r\n");
  }
  ~BuildToolsStandInFor() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::remove(fs::u8path(locator), ignored);
    fs::remove_all(fs::u8path(installation_), ignored);
    fs::remove(fs::u8path(studio_ + "\\Installer"), ignored);
    fs::remove(fs::u8path(studio_), ignored);
  }
  BuildToolsStandInFor(const BuildToolsStandInFor&) = delete;
  BuildToolsStandInFor& operator=(const BuildToolsStandInFor&) = delete;

  // The variables that make a run ask the locator, which notes how it was
  // asked in `log`.
  std::vector<std::pair<std::string, std::string>> AskingVariables(const std::string& log) const {
    return {{"HALVEX_FAKE_VSWHERE_ANSWER", installation_}, {"HALVEX_FAKE_VSWHERE_LOG", log}};
  }

  std::string locator;
  std::string vcvars;

 private:
  std::string studio_;
  std::string installation_;
};

}  // namespace halvex::testing
