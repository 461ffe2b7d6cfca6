#include "file_system_doubles.h"

#include "system_error.h"

namespace halvex::testing {

bool MemoryFileSystem::CreateNew(const std::string& path, Handle& handle) {
  if (files.count(path)) return false;
  files[path];
  handle = next_++;
  open_[handle] = path;
  return true;
}

void MemoryFileSystem::Write(Handle handle, std::string_view bytes) {
  files[open_.at(handle)].append(bytes);
}

void MemoryFileSystem::Replace(const std::string& from, const std::string& to) {
  files[to] = files.at(from);
  files.erase(from);
}

void FaultyFileSystem::MaybeFail(Step step) {
  if (step == step_ && --remaining_ == 0) ThrowSystemError(StepName(step), errorNumber_);
}

void FaultyFileSystem::CheckReplaceable(const std::string& path) {
  MaybeFail(Step::CheckReplaceable);
  ForwardingFileSystem::CheckReplaceable(path);
}

bool FaultyFileSystem::CreateNew(const std::string& path, Handle& handle) {
  MaybeFail(Step::CreateNew);
  return ForwardingFileSystem::CreateNew(path, handle);
}

void FaultyFileSystem::Write(Handle handle, std::string_view bytes) {
  MaybeFail(Step::Write);
  ForwardingFileSystem::Write(handle, bytes);
}

void FaultyFileSystem::Flush(Handle handle) {
  MaybeFail(Step::Flush);
  ForwardingFileSystem::Flush(handle);
}

// A failed close has still given the handle up, as on both platforms.
void FaultyFileSystem::Close(Handle handle) {
  ForwardingFileSystem::Close(handle);
  MaybeFail(Step::Close);
}

void FaultyFileSystem::Replace(const std::string& from, const std::string& to) {
  MaybeFail(Step::Replace);
  ForwardingFileSystem::Replace(from, to);
}

const char* StepName(FaultyFileSystem::Step step) {
  switch (step) {
    case FaultyFileSystem::Step::CheckReplaceable: return "CheckReplaceable";
    case FaultyFileSystem::Step::CreateNew: return "CreateNew";
    case FaultyFileSystem::Step::Write: return "Write";
    case FaultyFileSystem::Step::Flush: return "Flush";
    case FaultyFileSystem::Step::Close: return "Close";
    case FaultyFileSystem::Step::Replace: return "Replace";
  }
  return "?";
}

}  // namespace halvex::testing
