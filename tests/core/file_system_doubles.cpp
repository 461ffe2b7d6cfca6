#include "file_system_doubles.h"

namespace halvex::testing {

Error MemoryFileSystem::CreateNew(const std::string& path, Handle& handle, bool& taken) {
  taken = files.count(path) != 0;
  if (taken) return {};
  files[path];
  handle = next_++;
  open_[handle] = path;
  return {};
}

Error MemoryFileSystem::Write(Handle handle, std::string_view bytes) {
  files[open_.at(handle)].append(bytes);
  return {};
}

Error MemoryFileSystem::Replace(const std::string& from, const std::string& to) {
  files[to] = files.at(from);
  files.erase(from);
  return {};
}

Error FaultyFileSystem::MaybeFail(Step step) {
  if (step == step_ && --remaining_ == 0) return SystemError(StepName(step), errorNumber_);
  return {};
}

Error FaultyFileSystem::CheckReplaceable(const std::string& path) {
  if (Error error = MaybeFail(Step::CheckReplaceable)) return error;
  return ForwardingFileSystem::CheckReplaceable(path);
}

Error FaultyFileSystem::CreateNew(const std::string& path, Handle& handle, bool& taken) {
  if (Error error = MaybeFail(Step::CreateNew)) return error;
  return ForwardingFileSystem::CreateNew(path, handle, taken);
}

Error FaultyFileSystem::Write(Handle handle, std::string_view bytes) {
  if (Error error = MaybeFail(Step::Write)) return error;
  return ForwardingFileSystem::Write(handle, bytes);
}

Error FaultyFileSystem::Flush(Handle handle) {
  if (Error error = MaybeFail(Step::Flush)) return error;
  return ForwardingFileSystem::Flush(handle);
}

// A failed close has still given the handle up, as on both platforms.
Error FaultyFileSystem::Close(Handle handle) {
  if (Error error = ForwardingFileSystem::Close(handle)) return error;
  return MaybeFail(Step::Close);
}

Error FaultyFileSystem::Replace(const std::string& from, const std::string& to) {
  if (Error error = MaybeFail(Step::Replace)) return error;
  return ForwardingFileSystem::Replace(from, to);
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
