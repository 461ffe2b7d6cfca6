// A stand-in for nmake that records how it was started, for the tests.
//
// HALVEX_FAKE_NMAKE_LOG names the file it writes, as UTF-8 lines:
//   command=<its whole command line>
//   cwd=<its working directory>
//   show=<the show-window request it got, or "none">
// When HALVEX_FAKE_NMAKE_LOCK names a file (POSIX), one more line says
// whether it was started holding a descriptor of that file:
//   lock=inherited   or   lock=none
// When HALVEX_FAKE_NMAKE_PARENT is set (Windows), one more line names the
// program that started it:
//   parent=<its file name, as "cmd.exe">
// When HALVEX_FAKE_NMAKE_JOB is set (Windows), one more line says whether
// it runs in a job:
//   job=inside   or   job=outside
// When HALVEX_FAKE_NMAKE_HOLD names a file, it then waits (30 s at most)
// for that file to appear and appends "released", so a test can tell that
// its starter did not wait for it.
// When HALVEX_FAKE_NMAKE_EXIT holds a number, it ends with that status (a
// build that failed), else with 0.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/pause.h"

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>

namespace {

// The file name of the program that started this one, or "unknown".
std::wstring ParentName() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return L"unknown";
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD parent = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
  }
  std::wstring name = L"unknown";
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && parent != 0;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == parent) name = entry.szExeFile;
  }
  CloseHandle(snapshot);
  return name;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                      nullptr, nullptr);
  return text;
}

std::wstring Variable(const wchar_t* name) {
  wchar_t value[4096];
  const DWORD length = GetEnvironmentVariableW(name, value, 4096);
  return length > 0 && length < 4096 ? std::wstring(value, length) : std::wstring();
}

FILE* OpenFile(const std::wstring& path, bool append) {
  return _wfopen(path.c_str(), append ? L"ab" : L"wb");
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int wmain() {
  const std::wstring log = Variable(L"HALVEX_FAKE_NMAKE_LOG");
  const std::wstring hold = Variable(L"HALVEX_FAKE_NMAKE_HOLD");
  wchar_t directory[4096];
  const DWORD directoryLength = GetCurrentDirectoryW(4096, directory);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  const std::string command = Utf8(GetCommandLineW());
  const std::string cwd = Utf8(std::wstring(directory, directoryLength));
  const std::string show = (startup.dwFlags & STARTF_USESHOWWINDOW)
                               ? std::to_string(startup.wShowWindow)
                               : std::string("none");
  const std::string parentLine =
      Variable(L"HALVEX_FAKE_NMAKE_PARENT").empty() ? "" : "parent=" + Utf8(ParentName()) + "\n";
  BOOL inJob = FALSE;
  const std::string jobLine =
      Variable(L"HALVEX_FAKE_NMAKE_JOB").empty()
          ? ""
          : (IsProcessInJob(GetCurrentProcess(), nullptr, &inJob) && inJob ? "job=inside\n"
                                                                           : "job=outside\n");
  const std::string exitStatus = Utf8(Variable(L"HALVEX_FAKE_NMAKE_EXIT"));
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

FILE* OpenFile(const std::string& path, bool append) {
  return std::fopen(path.c_str(), append ? "ab" : "wb");
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Whether any descriptor this process started with is open on `path`.
bool HoldsDescriptorOf(const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) != 0) return false;
  for (int fd = 0; fd < 1024; ++fd) {
    struct stat open {};
    if (fstat(fd, &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino) {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string log = Variable("HALVEX_FAKE_NMAKE_LOG");
  const std::string hold = Variable("HALVEX_FAKE_NMAKE_HOLD");
  std::string command;
  for (int i = 0; i < argc; ++i) command += (i ? " " : "") + std::string(argv[i]);
  char directory[4096];
  const std::string cwd = getcwd(directory, sizeof directory) ? directory : "";
  const std::string show = "none";
  const std::string lock = Variable("HALVEX_FAKE_NMAKE_LOCK");
  const std::string lockLine = lock.empty()              ? ""
                               : HoldsDescriptorOf(lock) ? "lock=inherited\n"
                                                         : "lock=none\n";
  const std::string exitStatus = Variable("HALVEX_FAKE_NMAKE_EXIT");
#endif
  if (log.empty()) return 3;
  std::string record = "command=" + command + "\ncwd=" + cwd + "\nshow=" + show + "\n";
#ifdef _WIN32
  record += parentLine + jobLine;
#else
  record += lockLine;
#endif
  const int status = exitStatus.empty() ? 0 : std::atoi(exitStatus.c_str());
  FILE* file = OpenFile(log, false);
  if (!file) return 4;
  std::fwrite(record.data(), 1, record.size(), file);
  std::fclose(file);
  if (hold.empty()) return status;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Exists(hold) && std::chrono::steady_clock::now() < deadline) {
    halvex::testing::Pause(20);
  }
  file = OpenFile(log, true);
  if (!file) return 4;
  std::fputs("released\n", file);
  std::fclose(file);
  return status;
}
