#pragma once

#include "file_system.h"

namespace halvex::console {

// Another file system's services, telling the user of each file the moment
// it is in place: a file gets its new content when the written temporary
// is moved over it, so a "Wrote" line is printed only after that move
// succeeded, and a failed run still lists what it did write.
class ReportingFileSystem final : public FileSystem {
 public:
  explicit ReportingFileSystem(FileSystem& files) : files_(files) {}

  void CheckReplaceable(const std::string& path) override;
  bool CreateNew(const std::string& path, Handle& handle) override;
  void Write(Handle handle, std::string_view bytes) override;
  void Flush(Handle handle) override;
  void Close(Handle handle) override;
  void Replace(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) noexcept override;

 private:
  FileSystem& files_;
};

}  // namespace halvex::console
