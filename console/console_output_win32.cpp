#include <windows.h>

#include <string>

#include "console_output.h"
#include "utf16_win32.h"

namespace halvex::console {

namespace {

const char* NameOf(Stream stream) {
  return stream == Stream::Output ? "Cannot write to standard output"
                                  : "Cannot write to standard error";
}

// Writes all of `units` (bytes or UTF-16 units) in chunks: a console takes
// only so much at once.
template <typename Unit, typename WriteChunk>
bool WriteAll(const Unit* next, size_t left, WriteChunk writeChunk) {
  while (left > 0) {
    const DWORD chunk = left > 4096 ? 4096 : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!writeChunk(next, chunk, &written)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    next += written;
    left -= written;
  }
  return true;
}

}  // namespace

Error WriteLine(Stream stream, std::string_view text) {
  const HANDLE handle = GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return SystemError(NameOf(stream), ERROR_INVALID_HANDLE);
  }
  std::string line(text);
  line += "\r\n";
  DWORD mode = 0;
  bool written = false;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = ToUtf16(line);
    written = WriteAll(wide.data(), wide.size(), [&](const wchar_t* units, DWORD count, DWORD* done) {
      return WriteConsoleW(handle, units, count, done, nullptr) != 0;
    });
  } else {
    written = WriteAll(line.data(), line.size(), [&](const char* bytes, DWORD count, DWORD* done) {
      return WriteFile(handle, bytes, count, done, nullptr) != 0;
    });
  }
  if (!written) return LastSystemError(NameOf(stream));
  return {};
}

}  // namespace halvex::console
