#include "core/path_incl.h"


#include "core/forward_slashes.h"
#include "core/line_writer.h"

namespace halvex {

namespace {

std::string NmakeLiteral(const std::string& value) {
  std::string literal;
  literal.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '^': literal += "^^"; break;
      case '#': literal += "^#"; break;
      case '$': literal += "$$"; break;
      default: literal += c;
    }
  }
  // A backslash before the line end would join the next line to this one.
  if (!literal.empty() && literal.back() == '\\') literal.insert(literal.size() - 1, 1, '^');
  return literal;
}

}  // namespace

FileLines PathInclLines(const InstallSettings& settings) {
  const std::string scilabSlashes = ToForwardSlashes(settings.ScilabDir);
  const std::string halvexSlashes = ToForwardSlashes(settings.HalvexDir);
  FileLines lines(4, 4);
  lines.AddMade("SCIDIR=" + NmakeLiteral(scilabSlashes));
  lines.AddMade("HALVEXDIR=" + NmakeLiteral(halvexSlashes));
  lines.AddMade("HALVEXDIR1=" + NmakeLiteral(settings.HalvexDir));
  lines.AddMade("SCIDIR1=" + NmakeLiteral(settings.ScilabDir));
  return lines;
}

std::string PathInclPath(const InstallSettings& settings) {
  return FilePathIn(settings.HalvexDir, PathInclName);
}

Error WritePathIncl(const InstallSettings& settings, FileSystem& files, FileEncoding& encoding,
                    RandomSource& random) {
  return WriteTextFile(PathInclPath(settings), PathInclLines(settings), files, encoding, random);
}

}  // namespace halvex
