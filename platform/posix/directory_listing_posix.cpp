#include "platform/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/descriptor_posix.h"
#include "platform/posix/directory_listing_posix.h"
#include "platform/path_text.h"

namespace halvex {

namespace {

Result<std::vector<std::string>> NamesIn(DIR* stream, const std::string& directory) {
  Result<std::vector<std::string>> names;
  const UniqueDirectoryStream listing(stream);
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

}  // namespace

Result<std::vector<std::string>> ListDirectoryNames(const std::string& directory) {
  // Spelled as the files in it are, so that "" is the root here too.
  return NamesIn(opendir(FilePathIn(directory, ".").c_str()), directory);
}

// The held directory itself, opened again for reading from its own
// descriptor, so that the listing is of it whatever its path names now.
Result<std::vector<std::string>> ListDirectoryNames(int directory, const std::string& shown) {
  const int fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* stream = fd < 0 ? nullptr : fdopendir(fd);
  if (fd >= 0 && stream == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return NamesIn(stream, shown);
}

}  // namespace halvex
