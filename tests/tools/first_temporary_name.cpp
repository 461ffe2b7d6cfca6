// Prints the first temporary name that a LineWriter of this process tries
// for the target given, and writes nothing: for the test that runs it
// again and again to see that no two runs start from the same name.
//
//   first_temporary_name <target>
#include <cstdio>
#include <string>

#include "file_system.h"
#include "install_error.h"
#include "line_writer.h"

#ifdef _WIN32
#include "utf16_win32.h"
#endif

namespace {

// Every name is taken: the writer tries them all and gives up.
class NamesTaken final : public halvex::FileSystem {
 public:
  std::string first;

  void CheckReplaceable(const std::string&) override {}
  bool CreateNew(const std::string& path, Handle&) override {
    if (first.empty()) first = path;
    return false;
  }
  void Write(Handle, std::string_view) override {}
  void Flush(Handle) override {}
  void Close(Handle) override {}
  void Replace(const std::string&, const std::string&) override {}
  void Remove(const std::string&) noexcept override {}
};

int Run(const std::string& target) {
  NamesTaken files;
  try {
    halvex::LineWriter writer(target, files);
  } catch (const halvex::PlatformError&) {
  }
  std::printf("%s\n", files.first.c_str());
  return files.first.empty() ? 1 : 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return argc == 2 ? Run(halvex::FromUtf16(argv[1])) : 2; }
#else
int main(int argc, char** argv) { return argc == 2 ? Run(argv[1]) : 2; }
#endif
