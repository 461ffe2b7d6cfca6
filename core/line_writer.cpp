#include "core/line_writer.h"

#include <utility>

#include "platform/joined_text.h"
#include "platform/platform.h"
#include "core/temporary_name.h"
#include "core/write_target.h"

namespace halvex {

namespace {

constexpr int CreateAttempts = 16;

}  // namespace

LineWriter::LineWriter(FileSystem& files, FileEncoding& encoding, RandomSource& random)
    : files_(files), encoding_(encoding), random_(random) {}

LineWriter::~LineWriter() { Discard(); }

Error LineWriter::Open(std::string_view path) {
  // A link stays a link: the file it leads to is the one replaced, by a
  // temporary file beside it (a move cannot cross file systems).
  Result<FileWay> target = ResolveWriteTarget(path, files_);
  if (target.error) {
    path_ = path;
    // A refused link names itself.
    if (!target.error.HasNumber()) return std::move(target.error);
    return Fail(std::move(target.error));
  }
  return Open(path, std::move(target.value));
}

Error LineWriter::Open(std::string_view path, FileWay&& way) {
  path_ = path;
  target_ = std::move(way);
  HeldDirectory& directory = *target_.directory;
  if (Error error = files_.CheckReplaceable(directory, target_.name)) {
    return Fail(std::move(error));
  }
  // A name that is taken all the same is skipped, never reused; the last
  // one's error is the platform's for a name that exists.
  Error taken;
  for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
    std::string candidate = TemporaryName(target_.name, random_.Draw());
    Result<std::unique_ptr<WritableFile>> made = files_.CreateNew(directory, candidate);
    if (made.error.Kind() == ErrorKind::NameTaken) {
      taken = std::move(made.error);
      continue;
    }
    if (made.error) return Fail(std::move(made.error));
    file_ = std::move(made.value);
    temporaryName_ = std::move(candidate);
    return {};
  }
  return Fail(std::move(taken));
}

void LineWriter::Reserve(std::size_t bytes) { pending_.reserve(bytes); }

Error LineWriter::WriteLine(std::string_view text) {
  if (Error error = encoding_.Encode(text, pending_)) return Fail(std::move(error));
  pending_ += "\r\n";
  return {};
}

// The temporary file stays open, and so held against other runs' sweeps,
// until it has taken the target's place. Its close comes after the move
// and decides nothing: the bytes are on the disk and in place by then.
Error LineWriter::Close() {
  if (!file_) return Error::Refusal(Joined({"Cannot write \"", path_, "\": it was never opened."}));
  if (Error error = file_->Write(pending_)) return Fail(std::move(error));
  if (Error error = file_->Flush()) return Fail(std::move(error));
  if (Error error = files_.Replace(*file_, *target_.directory, temporaryName_, target_.name)) {
    return Fail(std::move(error));
  }
  temporaryName_.clear();
  (void)file_->Close();
  file_.reset();
  return {};
}

// Every failure names the file the user asked for, not the temporary one,
// and keeps the platform's number and description unchanged.
Error LineWriter::Fail(Error&& error) {
  Discard();
  return CannotWrite(std::move(error), path_);
}

// Removed while still held, so that the name is surely still this
// writer's file; closed after (already failing: the first failure is the
// one to report).
void LineWriter::Discard() {
  if (!temporaryName_.empty()) {
    files_.Remove(*target_.directory, temporaryName_);
    temporaryName_.clear();
  }
  file_.reset();
}

Error CannotWrite(Error&& error, std::string_view path) {
  return std::move(error).Doing(Joined({"Cannot write \"", path, "\""}));
}

namespace {

Error WriteLines(LineWriter& writer, const FileLines& lines) {
  writer.Reserve(lines.Utf8Size());
  for (std::size_t index = 0; index < lines.Count(); ++index) {
    if (Error error = writer.WriteLine(lines[index])) return error;
  }
  return writer.Close();
}

}  // namespace

Error WriteTextFile(std::string_view path, const FileLines& lines, FileSystem& files,
                    FileEncoding& encoding, RandomSource& random) {
  LineWriter writer(files, encoding, random);
  if (Error error = writer.Open(path)) return error;
  return WriteLines(writer, lines);
}

Error WriteTextFile(std::string_view path, FileWay&& way, const FileLines& lines, FileSystem& files,
                    FileEncoding& encoding, RandomSource& random) {
  LineWriter writer(files, encoding, random);
  if (Error error = writer.Open(path, std::move(way))) return error;
  return WriteLines(writer, lines);
}

}  // namespace halvex
