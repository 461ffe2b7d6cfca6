#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "bench/baseline/bare_install.h"

namespace bench {

bool ReplaceFileBare(const NativePath& temporary, const NativePath& target,
                     std::string_view bytes) {
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool saved =
      write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  return saved && closed && std::rename(temporary.c_str(), target.c_str()) == 0;
}

}  // namespace bench
