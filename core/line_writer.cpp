#include "line_writer.h"

#include <cerrno>
#include <cstdint>
#include <utility>

#include "temporary_name.h"
#include "platform.h"

namespace halvex {

namespace {

constexpr int CreateAttempts = 16;

#ifdef _WIN32
constexpr std::uint32_t FileExistsErrorNumber = 80;  // ERROR_FILE_EXISTS
#else
constexpr std::uint32_t FileExistsErrorNumber = EEXIST;
#endif

}  // namespace

LineWriter::LineWriter(FileSystem& files) : files_(files) {}

LineWriter::~LineWriter() { Discard(); }

Error LineWriter::Open(std::string path) {
  path_ = std::move(path);
  // A link stays a link: the file it leads to is the one replaced, by a
  // temporary file beside it (a move cannot cross file systems).
  if (Error error = files_.FinalTarget(path_, target_)) return Fail(std::move(error));
  if (Error error = files_.CheckReplaceable(target_)) return Fail(std::move(error));
  // A name that is taken all the same is skipped, never reused.
  for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
    std::string candidate = TemporaryName(target_, NewTemporaryTag());
    bool taken = false;
    FileSystem::Handle handle = OpenFileTraits::Invalid();
    if (Error error = files_.CreateNew(candidate, handle, taken)) return Fail(std::move(error));
    if (!taken) {
      file_ = UniqueHandle<OpenFileTraits>(handle, OpenFileTraits{&files_});
      temporaryPath_ = std::move(candidate);
      return {};
    }
  }
  return Fail(SystemError("create", FileExistsErrorNumber));
}

Error LineWriter::WriteLine(std::string_view text) {
  if (Error error = EncodeFileText(text, pending_)) return Fail(std::move(error));
  pending_ += "\r\n";
  return {};
}

Error LineWriter::Close() {
  if (Error error = files_.Write(file_.Get(), pending_)) return Fail(std::move(error));
  if (Error error = files_.Flush(file_.Get())) return Fail(std::move(error));
  // A failed close still gives the handle up.
  if (Error error = files_.Close(file_.Release())) return Fail(std::move(error));
  if (Error error = files_.Replace(temporaryPath_, target_)) return Fail(std::move(error));
  temporaryPath_.clear();
  return {};
}

// Every failure names the file the user asked for, not the temporary one,
// and keeps the platform's number and description unchanged.
Error LineWriter::Fail(Error error) {
  Discard();
  return std::move(error).Doing("Cannot write \"" + path_ + "\"");
}

void LineWriter::Discard() {
  file_.Reset();  // already failing: the first failure is the one to report
  if (!temporaryPath_.empty()) {
    files_.Remove(temporaryPath_);
    temporaryPath_.clear();
  }
}

Error WriteTextFile(const std::string& path, const std::vector<std::string>& lines,
                    FileSystem& files) {
  LineWriter writer(files);
  if (Error error = writer.Open(path)) return error;
  for (const std::string& line : lines) {
    if (Error error = writer.WriteLine(line)) return error;
  }
  return writer.Close();
}

}  // namespace halvex
