#include "tests/support/test_files.h"

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace halvex::testing {

namespace {

fs::path FromUtf8(const std::string& path) { return fs::u8path(path); }

std::string ToUtf8(const fs::path& path) { return path.u8string(); }

}  // namespace

ScratchDirectory::ScratchDirectory() {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / ("halvex-test-" + std::to_string(stamp) +
                                                            "-" + std::to_string(counter++));
    if (fs::create_directory(candidate)) {
      path_ = ToUtf8(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch directory");
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  fs::permissions(FromUtf8(path_), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(FromUtf8(path_), ignored);
}

std::string ScratchDirectory::operator/(const std::string& name) const {
  return ToUtf8(FromUtf8(path_) / FromUtf8(name));
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(FromUtf8(path), std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(FromUtf8(path), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

bool PathExists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(FromUtf8(path), ignored);
}

void MakeDirectory(const std::string& path) { fs::create_directories(FromUtf8(path)); }

std::vector<std::string> DirectoryEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(FromUtf8(path))) {
    names.push_back(ToUtf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

#ifndef _WIN32
std::string AclText(const std::string& path) {
  const std::string command =
      "getfacl --omit-header --numeric --absolute-names '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "(getfacl did not start)";
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, got);
  pclose(pipe);
  return text;
}
#endif

}  // namespace halvex::testing
