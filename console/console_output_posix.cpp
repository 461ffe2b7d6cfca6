#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "console/console_output.h"

namespace halvex::console {

namespace {

// Whether standard output and standard error were closed at start.
bool outputClosed = false;
bool errorClosed = false;

const char* NameOf(Stream stream) {
  return stream == Stream::Output ? "Cannot write to standard output"
                                  : "Cannot write to standard error";
}

}  // namespace

OutputCodePage StandardOutputCodePage(std::initializer_list<std::string_view>) { return 0; }

void ReserveStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor, so this one: those below are open.
    if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) continue;
    if (fd == STDOUT_FILENO) outputClosed = true;
    if (fd == STDERR_FILENO) errorClosed = true;
  }
}

Error WriteLine(Stream stream, std::string_view text, OutputCodePage) {
  const int fd = stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
  if (stream == Stream::Output ? outputClosed : errorClosed) {
    return SystemError(NameOf(stream), EBADF);
  }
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

}  // namespace halvex::console
