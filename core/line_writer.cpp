#include "line_writer.h"

#include <cerrno>
#include <cstdint>
#include <utility>

#include "install_error.h"
#include "system_error.h"
#include "temporary_name.h"
#include "text_encoding.h"

namespace halvex {

namespace {

constexpr int CreateAttempts = 16;

#ifdef _WIN32
constexpr std::uint32_t FileExistsErrorNumber = 80;  // ERROR_FILE_EXISTS
#else
constexpr std::uint32_t FileExistsErrorNumber = EEXIST;
#endif

}  // namespace

LineWriter::LineWriter(std::string path, FileSystem& files)
    : path_(std::move(path)), files_(files) {
  try {
    files_.CheckReplaceable(path_);
    // A name that is taken all the same is skipped, never reused.
    for (int attempt = 0; attempt < CreateAttempts && !open_; ++attempt) {
      std::string candidate = TemporaryName(path_, NewTemporaryTag());
      open_ = files_.CreateNew(candidate, handle_);
      if (open_) temporaryPath_ = std::move(candidate);
    }
    if (!open_) ThrowSystemError("create", FileExistsErrorNumber);
  } catch (const PlatformError& error) {
    Fail(error);
  }
}

LineWriter::~LineWriter() { Discard(); }

void LineWriter::WriteLine(std::string_view text) {
  try {
    pending_ += EncodeFileText(text);
    pending_ += "\r\n";
  } catch (const PlatformError& error) {
    Fail(error);
  }
}

void LineWriter::Close() {
  try {
    files_.Write(handle_, pending_);
    files_.Flush(handle_);
    open_ = false;  // a failed close still gives the handle up
    files_.Close(handle_);
    files_.Replace(temporaryPath_, path_);
    temporaryPath_.clear();
  } catch (const PlatformError& error) {
    Fail(error);
  }
}

// Every failure names the file the user asked for, not the temporary one,
// and keeps the platform's number and description unchanged.
void LineWriter::Fail(const PlatformError& error) {
  Discard();
  throw PlatformError("Cannot write \"" + path_ + "\"", error.Number(), error.Description());
}

void LineWriter::Discard() noexcept {
  if (open_) {
    open_ = false;
    try {
      files_.Close(handle_);
    } catch (...) {
    }
  }
  if (!temporaryPath_.empty()) {
    files_.Remove(temporaryPath_);
    temporaryPath_.clear();
  }
}

}  // namespace halvex
