#include "core/path_incl.h"

#include <iterator>
#include <string_view>

#include "core/forward_slashes.h"
#include "core/line_writer.h"

namespace halvex {

namespace {

// NAME=value, the value in nmake's literal form (with forward slashes
// where `forwardSlashes`), made in one string.
std::string MacroLine(std::string_view name, std::string_view value, bool forwardSlashes) {
  std::string line;
  // At most two bytes for each of the value's, and one more at its end.
  line.reserve(name.size() + 1 + 2 * value.size() + 1);
  line += name;
  line += '=';
  for (const char typed : value) {
    const char c = forwardSlashes ? ForwardSlashed(typed) : typed;
    switch (c) {
      case '^': line += "^^"; break;
      case '#': line += "^#"; break;
      case '$': line += "$$"; break;
      default: line += c;
    }
  }
  // A backslash before the line end would join the next line to this one.
  if (!value.empty() && line.back() == '\\') line.insert(line.size() - 1, 1, '^');
  return line;
}

}  // namespace

FileLines PathInclLines(const InstallSettings& settings) {
  const struct {
    std::string_view name;
    const std::string& value;
    bool forwardSlashes;
  } macros[] = {
      {"SCIDIR", settings.ScilabDir, true},
      {"HALVEXDIR", settings.HalvexDir, true},
      {"HALVEXDIR1", settings.HalvexDir, false},
      {"SCIDIR1", settings.ScilabDir, false},
  };
  FileLines lines(std::size(macros));
  for (const auto& macro : macros) {
    lines.AddMade(MacroLine(macro.name, macro.value, macro.forwardSlashes));
  }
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
