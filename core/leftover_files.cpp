#include "leftover_files.h"

#include <vector>

#include "directory_names.h"
#include "loader_script.h"
#include "path_incl.h"
#include "temporary_name.h"

namespace halvex {

void RemoveLeftovers(const std::string& directory, FileSystem& files) {
  std::vector<std::string> names;
  if (DirectoryNames(directory, names)) return;
  for (const std::string& name : names) {
    if (IsTemporaryNameOf(name, PathInclName) || IsTemporaryNameOf(name, LoaderScriptName)) {
      files.Remove(FilePathIn(directory, name));
    }
  }
}

}  // namespace halvex
