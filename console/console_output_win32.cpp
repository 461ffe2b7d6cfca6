#include <windows.h>

#include <optional>
#include <string>
#include <utility>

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

// `line` as a file or pipe gets it: in the console's output code page
// where every character has its own counterpart there, else UTF-8.
std::string InOutputCodePage(const std::string& line) {
  UINT codePage = GetConsoleOutputCP();
  if (codePage == 0) codePage = GetOEMCP();
  if (codePage == CP_UTF8) return line;
  std::optional<std::string> bytes = InCodePageExactly(ToUtf16(line), codePage);
  return bytes ? std::move(*bytes) : line;
}

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

Error WriteLine(Stream stream, std::string_view text) {
  const HANDLE handle =
      GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return SystemError(NameOf(stream), ERROR_INVALID_HANDLE);
  }
  std::string line(text);
  line += "\r\n";
  DWORD mode = 0;
  bool written = false;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = ToUtf16(line);
    written =
        WriteAll(wide.data(), wide.size(), [&](const wchar_t* units, DWORD count, DWORD* done) {
          return WriteConsoleW(handle, units, count, done, nullptr) != 0;
        });
  } else {
    line = InOutputCodePage(line);
    written = WriteAll(line.data(), line.size(), [&](const char* bytes, DWORD count, DWORD* done) {
      return WriteFile(handle, bytes, count, done, nullptr) != 0;
    });
  }
  if (!written) return LastSystemError(NameOf(stream));
  return {};
}

bool AloneOnItsConsole() {
  if (!IsConsole(STD_INPUT_HANDLE) || !IsConsole(STD_OUTPUT_HANDLE)) return false;
  // The count of all processes on the console, whatever the list holds.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

void WaitForEnter() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  wchar_t typed[64];
  DWORD read = 0;
  // Line input: each read returns once Enter is pressed.
  while (ReadConsoleW(input, typed, 64, &read, nullptr) && read > 0) {
    if (typed[read - 1] == L'\n' || typed[read - 1] == L'\r') return;
  }
}

}  // namespace halvex::console
