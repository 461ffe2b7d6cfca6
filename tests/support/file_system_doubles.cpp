#include "tests/support/file_system_doubles.h"

#include <memory>
#include <utility>

#include "tests/support/platform_errors.h"

namespace halvex::testing {

namespace {

// A file of a MemoryFileSystem: its bytes go straight into the map.
class MemoryFile final : public WritableFile {
 public:
  MemoryFile(std::map<std::string, std::string>& files, std::string path)
      : files_(files), path_(std::move(path)) {}
  Error Write(std::string_view bytes) override {
    files_[path_].append(bytes);
    return {};
  }
  Error Flush() override { return {}; }
  Error Close() override { return {}; }

 private:
  std::map<std::string, std::string>& files_;
  std::string path_;
};

// A file of the real file system whose write, flush or close may fail as
// its FaultyFileSystem says.
class FaultyFile final : public WritableFile {
 public:
  FaultyFile(std::unique_ptr<WritableFile> file, FaultyFileSystem& files)
      : file_(std::move(file)), files_(files) {}
  Error Write(std::string_view bytes) override {
    if (Error error = files_.MaybeFail(FaultyFileSystem::Step::Write)) return error;
    return file_->Write(bytes);
  }
  Error Flush() override {
    if (Error error = files_.MaybeFail(FaultyFileSystem::Step::Flush)) return error;
    return file_->Flush();
  }
  // A failed close has still given the file up, as on both platforms.
  Error Close() override {
    if (Error error = file_->Close()) return error;
    return files_.MaybeFail(FaultyFileSystem::Step::Close);
  }
  std::intptr_t SystemHandle() const override { return file_->SystemHandle(); }

 private:
  std::unique_ptr<WritableFile> file_;
  FaultyFileSystem& files_;
};

}  // namespace

Result<std::unique_ptr<WritableFile>> NameTaken(const std::string& path) {
  return {nullptr, Error::NameTaken(SystemError("create " + path, FileExistsError))};
}

Result<std::unique_ptr<HeldDirectory>> MemoryFileSystem::OpenDirectory(const std::string& path) {
  Result<std::unique_ptr<HeldDirectory>> opened;
  opened.value = std::make_unique<NamedDirectory>(path);
  return opened;
}

Result<std::unique_ptr<WritableFile>> MemoryFileSystem::CreateNew(HeldDirectory& directory,
                                                                  const std::string& name) {
  const std::string path = directory.PathOf(name);
  if (files.count(path) != 0) return NameTaken(path);
  files[path];
  return {std::make_unique<MemoryFile>(files, path), {}};
}

Error MemoryFileSystem::Replace(WritableFile&, HeldDirectory& directory, const std::string& from,
                                const std::string& to) {
  files[directory.PathOf(to)] = files.at(directory.PathOf(from));
  files.erase(directory.PathOf(from));
  return {};
}

Error FaultyFileSystem::MaybeFail(Step step) {
  if (step == step_ && --remaining_ == 0) return SystemError(StepName(step), errorNumber_);
  return {};
}

Error FaultyFileSystem::CheckReplaceable(HeldDirectory& directory, const std::string& name) {
  if (Error error = MaybeFail(Step::CheckReplaceable)) return error;
  return ForwardingFileSystem::CheckReplaceable(directory, name);
}

Result<std::unique_ptr<WritableFile>> FaultyFileSystem::CreateNew(HeldDirectory& directory,
                                                                  const std::string& name) {
  if (Error error = MaybeFail(Step::CreateNew)) return {nullptr, std::move(error)};
  Result<std::unique_ptr<WritableFile>> made = ForwardingFileSystem::CreateNew(directory, name);
  if (made.value) made.value = std::make_unique<FaultyFile>(std::move(made.value), *this);
  return made;
}

Error FaultyFileSystem::Replace(WritableFile& file, HeldDirectory& directory,
                                const std::string& from, const std::string& to) {
  if (Error error = MaybeFail(Step::Replace)) return error;
  return ForwardingFileSystem::Replace(file, directory, from, to);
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
