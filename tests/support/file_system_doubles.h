#pragma once

// Stand-ins for the platform's file system, for tests of the writers.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/forwarding_file_system.h"

namespace halvex::testing {

// Keeps every file in memory, keyed by the path it was written under, so a
// test can see the exact bytes and the exact path without a real directory
// of that name.
class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;

  Result<std::unique_ptr<HeldDirectory>> OpenDirectory(const std::string& path) override;
  // No links here: every name is the file itself.
  Result<FileWay> FinalTarget(HeldDirectory& directory, const std::string& name) override {
    Result<FileWay> way;
    way.value.directory = &directory;
    way.value.name = name;
    return way;
  }
  Error CheckReplaceable(HeldDirectory&, const std::string&) override { return {}; }
  Result<std::unique_ptr<WritableFile>> CreateNew(HeldDirectory& directory,
                                                  const std::string& name) override;
  Error Replace(WritableFile& file, HeldDirectory& directory, const std::string& from,
                const std::string& to) override;
  void Remove(HeldDirectory& directory, const std::string& name) override {
    files.erase(directory.PathOf(name));
  }
  // Nobody else writes here: every leftover is a dead one.
  void RemoveLeftover(HeldDirectory& directory, const std::string& name) override {
    files.erase(directory.PathOf(name));
  }
  // Lists nothing: the files have no directories here.
  Result<std::vector<std::string>> ListDirectory(HeldDirectory&) override { return {}; }
  PathKind KindOf(const std::string& path) override {
    return files.count(path) ? PathKind::File : PathKind::Missing;
  }
};

// The real file system, but one chosen step fails, the given time it is
// taken, with the given error number, as if the platform had failed it.
class FaultyFileSystem final : public ForwardingFileSystem {
 public:
  enum class Step { CheckReplaceable, CreateNew, Write, Flush, Close, Replace };

  FaultyFileSystem(Step step, std::uint32_t errorNumber, int occurrence = 1)
      : ForwardingFileSystem(SystemFileSystem()),
        step_(step),
        errorNumber_(errorNumber),
        remaining_(occurrence) {}

  Error CheckReplaceable(HeldDirectory& directory, const std::string& name) override;
  Result<std::unique_ptr<WritableFile>> CreateNew(HeldDirectory& directory,
                                                  const std::string& name) override;
  Error Replace(WritableFile& file, HeldDirectory& directory, const std::string& from,
                const std::string& to) override;

  bool Fired() const { return remaining_ <= 0; }

  // The platform's failure when `step` is the one to fail this time.
  Error MaybeFail(Step step);

 private:
  Step step_;
  std::uint32_t errorNumber_;
  int remaining_;
};

const char* StepName(FaultyFileSystem::Step step);

// A directory of a file system that holds nothing open: its path alone.
class NamedDirectory final : public HeldDirectory {
 public:
  explicit NamedDirectory(std::string path) : HeldDirectory(std::move(path)) {}
};

// What CreateNew gives for a name that is taken: nothing, and the
// platform's error for a name that exists.
Result<std::unique_ptr<WritableFile>> NameTaken(const std::string& path);

}  // namespace halvex::testing
