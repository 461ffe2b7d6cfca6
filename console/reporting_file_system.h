#pragma once

#include "console_output.h"
#include "forwarding_file_system.h"

namespace halvex::console {

// Another file system's services, telling the user of each file the moment
// it is in place: a file gets its new content when the written temporary
// is moved over it, so a "Wrote" line is printed only after that move
// succeeded, and a failed run still lists what it did write.
class ReportingFileSystem final : public ForwardingFileSystem {
 public:
  ReportingFileSystem(FileSystem& files, OutputReport& report)
      : ForwardingFileSystem(files), report_(report) {}

  Error Replace(const std::string& from, const std::string& to) override;

 private:
  OutputReport& report_;
};

}  // namespace halvex::console
