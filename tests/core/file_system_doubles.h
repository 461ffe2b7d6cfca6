#pragma once

// Stand-ins for the platform's file system, for tests of the writers.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "file_system.h"
#include "forwarding_file_system.h"

namespace halvex::testing {

// Keeps every file in memory, keyed by the path it was written under, so a
// test can see the exact bytes and the exact path without a real directory
// of that name.
class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;

  void CheckReplaceable(const std::string&) override {}
  bool CreateNew(const std::string& path, Handle& handle) override;
  void Write(Handle handle, std::string_view bytes) override;
  void Flush(Handle) override {}
  void Close(Handle) override {}
  void Replace(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) noexcept override { files.erase(path); }

 private:
  std::map<Handle, std::string> open_;
  Handle next_ = 1;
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

  void CheckReplaceable(const std::string& path) override;
  bool CreateNew(const std::string& path, Handle& handle) override;
  void Write(Handle handle, std::string_view bytes) override;
  void Flush(Handle handle) override;
  void Close(Handle handle) override;
  void Replace(const std::string& from, const std::string& to) override;

  bool Fired() const { return remaining_ <= 0; }

 private:
  void MaybeFail(Step step);

  Step step_;
  std::uint32_t errorNumber_;
  int remaining_;
};

const char* StepName(FaultyFileSystem::Step step);

}  // namespace halvex::testing
