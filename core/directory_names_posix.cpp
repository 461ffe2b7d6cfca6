#include "directory_names.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

#include "file_system.h"

namespace halvex {

Error DirectoryNames(const std::string& directory, std::vector<std::string>& names) {
  // Spelled as the files in it are, so that "" is the root here too.
  DIR* listing = opendir(FilePathIn(directory, ".").c_str());
  if (listing == nullptr) return LastSystemError("list " + directory);
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(listing);
    if (entry == nullptr) break;
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  const int error = errno;
  closedir(listing);
  if (error != 0) return SystemError("list " + directory, static_cast<std::uint32_t>(error));
  return {};
}

}  // namespace halvex
