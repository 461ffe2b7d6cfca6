// Prints the first temporary name that a LineWriter of this process tries
// for the target given, and writes nothing: for the test that runs it
// again and again to see that no two runs start from the same name.
//
//   first_temporary_name <target>
#include <cstdio>
#include <string>

#include "platform/forwarding_file_system.h"
#include "core/line_writer.h"

#ifdef _WIN32
#include "platform/win32/utf16_win32.h"
#endif

namespace {

// Every name is taken: the writer tries them all and gives up.
class NamesTaken final : public halvex::ForwardingFileSystem {
 public:
  NamesTaken() : ForwardingFileSystem(halvex::SystemFileSystem()) {}

  std::string first;

  halvex::Error CheckReplaceable(halvex::HeldDirectory&, const std::string&) override { return {}; }
  halvex::Result<std::unique_ptr<halvex::WritableFile>> CreateNew(
      halvex::HeldDirectory& directory, const std::string& name) override {
    const std::string path = directory.PathOf(name);
    if (first.empty()) first = path;
    return {nullptr,
            halvex::Error::NameTaken(halvex::Error::Refusal("\"" + path + "\" is taken."))};
  }
};

int Run(const std::string& target) {
  NamesTaken files;
  halvex::LineWriter writer(files, halvex::SystemFileEncoding(), halvex::SystemRandomSource());
  (void)writer.Open(target);  // fails once every name is taken
  std::printf("%s\n", files.first.c_str());
  return files.first.empty() ? 1 : 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return argc == 2 ? Run(halvex::FromUtf16(argv[1])) : 2; }
#else
int main(int argc, char** argv) { return argc == 2 ? Run(argv[1]) : 2; }
#endif
