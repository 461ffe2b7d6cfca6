// A stand-in for the Visual Studio locator, vswhere.exe, for the tests.
//
// It answers only while HALVEX_FAKE_VSWHERE_ANSWER is set (so that a copy
// left at the locator's fixed place answers no other test): it writes
// that value and a line end to its standard output and ends with 0.
// Without it, it ends with 1, as a locator that was asked what it cannot
// answer. When HALVEX_FAKE_VSWHERE_LOG names a file, it first writes its
// whole command line there (UTF-8).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                      nullptr, nullptr);
  return text;
}

// The variable's value; `set` says whether it is there at all.
std::wstring Variable(const wchar_t* name, bool& set) {
  wchar_t value[4096];
  const DWORD length = GetEnvironmentVariableW(name, value, 4096);
  set = length > 0 && length < 4096;
  return set ? std::wstring(value, length) : std::wstring();
}

}  // namespace

int wmain() {
  bool logged = false, answers = false;
  const std::wstring log = Variable(L"HALVEX_FAKE_VSWHERE_LOG", logged);
  const std::string answer = Utf8(Variable(L"HALVEX_FAKE_VSWHERE_ANSWER", answers));
  if (logged) {
    FILE* file = _wfopen(log.c_str(), L"wb");
    if (!file) return 4;
    const std::string command = Utf8(GetCommandLineW()) + "\n";
    std::fwrite(command.data(), 1, command.size(), file);
    std::fclose(file);
  }
  if (!answers) return 1;
  const std::string line = answer + "\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
  return 0;
}
