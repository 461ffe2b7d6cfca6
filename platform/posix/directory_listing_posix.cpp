#include "directory_listing.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

#include "descriptor_posix.h"
#include "path_text.h"

namespace halvex {

Result<std::vector<std::string>> ListDirectoryNames(const std::string& directory) {
  Result<std::vector<std::string>> names;
  // Spelled as the files in it are, so that "" is the root here too.
  const UniqueDirectoryStream listing(opendir(FilePathIn(directory, ".").c_str()));
  if (!listing) {
    names.error = LastSystemError("list " + directory);
    return names;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(listing.Get());
    if (entry == nullptr) break;
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.value.emplace_back(entry->d_name);
    }
  }
  if (errno != 0) names.error = LastSystemError("list " + directory);
  return names;
}

}  // namespace halvex
