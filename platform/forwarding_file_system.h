#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace halvex {

// Another file system's services, passed on unchanged: the base for a file
// system that adds to one or two of them (reports a step, fails one). The
// held directories are the other one's, and go back to it as they are.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& files) : files_(files) {}

  Result<std::unique_ptr<HeldDirectory>> OpenDirectory(const std::string& path) override {
    return files_.OpenDirectory(path);
  }
  Result<FileWay> FinalTarget(HeldDirectory& directory, const std::string& name) override {
    return files_.FinalTarget(directory, name);
  }
  Error CheckReplaceable(HeldDirectory& directory, const std::string& name) override {
    return files_.CheckReplaceable(directory, name);
  }
  Result<std::unique_ptr<WritableFile>> CreateNew(HeldDirectory& directory,
                                                  const std::string& name) override {
    return files_.CreateNew(directory, name);
  }
  Error Replace(WritableFile& file, HeldDirectory& directory, const std::string& from,
                const std::string& to) override {
    return files_.Replace(file, directory, from, to);
  }
  void Remove(HeldDirectory& directory, const std::string& name) override {
    files_.Remove(directory, name);
  }
  void RemoveLeftover(HeldDirectory& directory, const std::string& name) override {
    files_.RemoveLeftover(directory, name);
  }
  Result<std::vector<std::string>> ListDirectory(HeldDirectory& directory) override {
    return files_.ListDirectory(directory);
  }
  PathKind KindOf(const std::string& path) override { return files_.KindOf(path); }

 private:
  FileSystem& files_;
};

}  // namespace halvex
