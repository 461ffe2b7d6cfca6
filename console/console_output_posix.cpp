#include <unistd.h>

#include <cerrno>
#include <string>

#include "console_output.h"

namespace halvex::console {

namespace {

const char* NameOf(Stream stream) {
  return stream == Stream::Output ? "Cannot write to standard output"
                                  : "Cannot write to standard error";
}

}  // namespace

Error WriteLine(Stream stream, std::string_view text) {
  const int fd = stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
  std::string line(text);
  line += '\n';
  std::string_view left = line;
  while (!left.empty()) {
    const ssize_t written = write(fd, left.data(), left.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return LastSystemError(NameOf(stream));
    if (written == 0) return SystemError(NameOf(stream), EIO);
    left.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

bool AloneOnItsConsole() { return false; }

void WaitForEnter() {}

}  // namespace halvex::console
