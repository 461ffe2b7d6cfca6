#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console_output.h"
#include "platform/win32/utf16_win32.h"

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

UINT ConsoleCodePage() {
  const UINT codePage = GetConsoleOutputCP();
  return codePage != 0 ? codePage : GetOEMCP();  // no console: the OEM one
}

// The program's own punctuation, where a code page lacks it: the
// shortener's and the wait line's ellipsis, in ASCII. (A text from
// outside gets "?" for what the code page lacks, never a look-alike that
// could read as another path.)
const char* AsciiStandIn(wchar_t c) { return c == 0x2026 ? "..." : nullptr; }

// `line` in `fileCodePage`, which is not UTF-8: each character as the
// code page has it, else its stand-in, else "?" (a text learned after the
// choice, such as a link's target, may hold what the directories did
// not).
std::string InFileCodePage(const std::string& line, UINT fileCodePage) {
  const std::wstring wide = ToUtf16(line);
  // The usual case, a line the code page holds whole: one conversion.
  if (std::optional<std::string> whole = InCodePageExactly(wide, fileCodePage)) return *whole;
  std::string bytes;
  for (std::size_t i = 0; i < wide.size();) {
    const std::size_t length =
        (IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1])) ? 2
                                                                                             : 1;
    const std::wstring_view character(wide.data() + i, length);
    i += length;
    if (std::optional<std::string> exact = InCodePageExactly(character, fileCodePage)) {
      bytes += *exact;
    } else if (const char* standIn = length == 1 ? AsciiStandIn(character[0]) : nullptr) {
      bytes += standIn;
    } else {
      bytes += '?';
    }
  }
  return bytes;
}

}  // namespace

OutputCodePage StandardOutputCodePage(std::initializer_list<std::string_view> shown) {
  const UINT codePage = ConsoleCodePage();
  if (codePage == CP_UTF8) return codePage;
  for (const std::string_view text : shown) {
    if (!InCodePageExactly(ToUtf16(text), codePage)) return CP_UTF8;
  }
  return codePage;
}

Error WriteLine(Stream stream, std::string_view text, OutputCodePage codePage) {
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
    // A UTF-8 file gets the line as it is.
    if (codePage != CP_UTF8) line = InFileCodePage(line, codePage);
    written = WriteAll(line.data(), line.size(), [&](const char* bytes, DWORD count, DWORD* done) {
      return WriteFile(handle, bytes, count, done, nullptr) != 0;
    });
  }
  if (!written) return LastSystemError(NameOf(stream));
  return {};
}

}  // namespace halvex::console
