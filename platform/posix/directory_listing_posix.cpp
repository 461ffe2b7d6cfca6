#include "directory_listing.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

#include "descriptor_posix.h"
#include "path_text.h"

namespace halvex {

Error ListDirectoryNames(const std::string& directory, std::vector<std::string>& names) {
  // Spelled as the files in it are, so that "" is the root here too.
  const UniqueDirectoryStream listing(opendir(FilePathIn(directory, ".").c_str()));
  if (!listing) return LastSystemError("list " + directory);
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(listing.Get());
    if (entry == nullptr) break;
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  if (errno != 0) return LastSystemError("list " + directory);
  return {};
}

}  // namespace halvex
