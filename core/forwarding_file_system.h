#pragma once

#include "file_system.h"

namespace halvex {

// Another file system's services, passed on unchanged: the base for a file
// system that adds to one or two of them (reports a step, fails one).
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& files) : files_(files) {}

  void CheckReplaceable(const std::string& path) override { files_.CheckReplaceable(path); }
  bool CreateNew(const std::string& path, Handle& handle) override {
    return files_.CreateNew(path, handle);
  }
  void Write(Handle handle, std::string_view bytes) override { files_.Write(handle, bytes); }
  void Flush(Handle handle) override { files_.Flush(handle); }
  void Close(Handle handle) override { files_.Close(handle); }
  void Replace(const std::string& from, const std::string& to) override {
    files_.Replace(from, to);
  }
  void Remove(const std::string& path) noexcept override { files_.Remove(path); }

 private:
  FileSystem& files_;
};

}  // namespace halvex
