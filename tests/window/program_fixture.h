#pragma once

// What every test of the running program needs: a scratch directory with
// a working directory for the program (holding a Makefile.mak, so that the
// build starts there) and a log for the stand-in nmake,
// and the default directories C:\scilab\scilab-2.6 and C:\scilab\halvex,
// present and free of installed files, and clean again afterwards (other
// tests share the Wine prefix).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/window/setup_program.h"
#include "tests/support/test_files.h"

namespace halvex::testing {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<SetupProgram> Start() const;

  // The toolbox default holds only what it held before the test, and no
  // build was started.
  void ExpectNothingWrittenOrStarted() const;
  // The stand-in nmake ran once, with the build's command line, in the
  // program's working directory, in a maximized window.
  void ExpectBuildStarted() const;

  static std::string DefaultHalvexFile(const std::string& name);

  ScratchDirectory scratch_;
  std::string workingDirectory_;
  std::string nmakeLog_;

 private:
  std::vector<std::string> createdDirectories_;
  std::vector<std::string> defaultHalvexEntries_;
};

// Deletes a file, read-only or not, if it is there.
void RemoveFile(const std::string& path);

}  // namespace halvex::testing
