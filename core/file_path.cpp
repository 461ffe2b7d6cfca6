#include "file_system.h"

namespace halvex {

std::string FilePathIn(std::string_view directory, std::string_view name) {
  std::string path;
  path.reserve(directory.size() + 1 + name.size());
  path.append(directory);
  path += PathSeparator;
  path.append(name);
  return path;
}

}  // namespace halvex
