#pragma once

#include "platform.h"

namespace halvex {

// Another file system's services, passed on unchanged: the base for a file
// system that adds to one or two of them (reports a step, fails one).
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& files) : files_(files) {}

  Error CheckReplaceable(const std::string& path) override { return files_.CheckReplaceable(path); }
  NewFile CreateNew(const std::string& path) override { return files_.CreateNew(path); }
  Error Replace(WritableFile& file, const std::string& from, const std::string& to) override {
    return files_.Replace(file, from, to);
  }
  Result<LinkTarget> FinalTarget(const std::string& path) override {
    return files_.FinalTarget(path);
  }
  void Remove(const std::string& path) override { files_.Remove(path); }
  void RemoveLeftover(const std::string& path) override { files_.RemoveLeftover(path); }
  PathKind KindOf(const std::string& path) override { return files_.KindOf(path); }
  Result<std::vector<std::string>> ListDirectory(const std::string& directory) override {
    return files_.ListDirectory(directory);
  }

 private:
  FileSystem& files_;
};

}  // namespace halvex
