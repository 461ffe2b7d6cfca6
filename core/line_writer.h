#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_encoding.h"
#include "platform/platform.h"
#include "core/file_lines.h"

namespace halvex {

// A text file written line by line. Each WriteLine appends the text and
// CR LF, in the file encoding (the ANSI code page on Windows), with no
// byte-order mark. The directory must exist; it is never created.
//
// Open creates a temporary file beside the target and holds it; the lines
// are kept in memory until Close, which writes them there, flushes them to
// the disk, moves the temporary over the target in one step (over the file
// a target that is a symbolic link leads to, where such a link may be
// followed) and only then lets go of it. So a failure at any point (a full
// disk, a read-only target, a character the code page lacks) leaves the
// target with its old bytes, or absent, and no temporary file behind, and
// no other run's sweep takes the temporary away meanwhile. Every failure
// names the target and keeps the platform's number and description; a
// link that must not be followed is refused with a sentence of its own.
class LineWriter {
 public:
  // The temporary file's tag is drawn from `random`.
  LineWriter(FileSystem& files, FileEncoding& encoding, RandomSource& random);
  // A writer that was never closed leaves the target untouched.
  ~LineWriter();

  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Fails at once when the target exists and may not be replaced, or when
  // its directory is missing or not writable. `path` is looked at here
  // (ResolveWriteTarget).
  Error Open(std::string_view path);
  // The same for the file `way` leads to, as the caller found it for
  // `path` (which names it in failures): nothing is looked up again, and
  // everything is done in the directory `way` holds.
  Error Open(std::string_view path, FileWay&& way);
  // Room for `bytes` of the file's text, asked before the first line so
  // that the whole file is kept in one buffer instead of one that grows
  // line by line.
  void Reserve(std::size_t bytes);
  Error WriteLine(std::string_view text);
  // Puts everything written in place of the target.
  Error Close();

 private:
  Error Fail(Error&& error);
  void Discard();

  FileSystem& files_;
  FileEncoding& encoding_;
  RandomSource& random_;
  std::string path_;           // as the caller named it, for messages
  FileWay target_;             // the file replaced: path_, or where its link leads
  std::string temporaryName_;  // in the target's held directory
  // Closed by its owner if never closed on purpose; that close can only
  // fail a write that is being given up already.
  std::unique_ptr<WritableFile> file_;
  std::string pending_;
};

// `error` as a failure to write the file at `path`: what every writer of
// the run's files says it was doing, worded here alone, with the
// platform's number and description unchanged.
Error CannotWrite(Error&& error, std::string_view path);

// The whole file at `path`: each of `lines` followed by CR LF.
Error WriteTextFile(std::string_view path, const FileLines& lines, FileSystem& files,
                    FileEncoding& encoding, RandomSource& random);
// The same, written where `way` leads, as the caller found it for `path`.
Error WriteTextFile(std::string_view path, FileWay&& way, const FileLines& lines, FileSystem& files,
                    FileEncoding& encoding, RandomSource& random);

}  // namespace halvex
