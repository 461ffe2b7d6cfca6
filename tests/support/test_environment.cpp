#include "tests/support/test_environment.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

#include "tests/support/pause.h"

namespace fs = std::filesystem;

namespace halvex::testing {

namespace {

#ifdef _WIN32
std::wstring Wide(const std::string& text) { return fs::u8path(text).wstring(); }

std::optional<std::string> GetVariable(const std::string& name) {
  const std::wstring wideName = Wide(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(wideName.c_str(), value.data(), size));
  return fs::path(value).u8string();
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  SetEnvironmentVariableW(Wide(name).c_str(), value ? Wide(*value).c_str() : nullptr);
}
#else
std::optional<std::string> GetVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}
#endif

}  // namespace

EnvironmentOverride::EnvironmentOverride(std::string name, const std::string& value)
    : name_(std::move(name)), previous_(GetVariable(name_)) {
  SetVariable(name_, value);
}

EnvironmentOverride::~EnvironmentOverride() { SetVariable(name_, previous_); }

std::string CurrentDirectory() { return fs::current_path().u8string(); }

CurrentDirectoryOverride::CurrentDirectoryOverride(const std::string& directory)
    : previous_(CurrentDirectory()) {
  fs::current_path(fs::u8path(directory));
}

CurrentDirectoryOverride::~CurrentDirectoryOverride() {
  std::error_code ignored;
  fs::current_path(fs::u8path(previous_), ignored);
}

std::string TestProgramDirectory() {
#ifdef _WIN32
  wchar_t path[32768];
  const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
  return fs::path(std::wstring(path, length)).parent_path().u8string();
#else
  return fs::read_symlink("/proc/self/exe").parent_path().u8string();
#endif
}

bool WaitFor(const std::function<bool()>& ready, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pause(20);
  }
  return true;
}

#ifndef _WIN32
namespace {
// 24 of them make 4,800 bytes, past Linux's PATH_MAX of 4,096.
const std::string DeepStep(199, 'd');
constexpr int DeepSteps = 24;
}  // namespace

TooDeepCurrentDirectory::TooDeepCurrentDirectory(const std::string& parent,
                                                 const std::vector<std::string>& names)
    : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), names_(names) {
  if (previous_ < 0 || chdir(parent.c_str()) != 0)
    throw std::runtime_error("cannot reach " + parent);
  for (; depth_ < DeepSteps; ++depth_) {
    if (mkdir(DeepStep.c_str(), 0755) != 0 || chdir(DeepStep.c_str()) != 0) {
      throw std::runtime_error("cannot make a directory that deep");
    }
  }
  for (const std::string& name : names_) {
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot make " + name + " that deep");
    close(fd);
  }
}

TooDeepCurrentDirectory::~TooDeepCurrentDirectory() {
  for (const std::string& name : names_) unlink(name.c_str());
  for (; depth_ > 0; --depth_) {
    if (chdir("..") != 0 || rmdir(DeepStep.c_str()) != 0) break;
  }
  if (fchdir(previous_) != 0) std::abort();
  close(previous_);
}
#endif

}  // namespace halvex::testing
