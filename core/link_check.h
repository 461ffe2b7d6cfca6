#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "core/install_run.h"

namespace halvex {

// What the run learned of one file's links: where its bytes go, found
// once, and handed to its writer as found.
struct FileTarget {
  std::string path;       // as the run names it
  Result<FileWay> way;    // an error: the look failed, and the writer fails with it in its step
  std::string writtenTo;  // where a link led the file's bytes, or ""
};

// Both files' links, looked at before anything is written: one that must
// not be followed refuses the run here, so that the first file is not
// written either. A file that cannot be looked at fails in its own step,
// with what this look met.
InstallOutcome CheckLinks(HeldDirectory& toolbox, FileSystem& files,
                          std::vector<FileTarget>& targets);

}  // namespace halvex
