// An installation run that stops in the middle of writing one of its
// files, for the tests that kill a run there or start another beside it:
// meanwhile it holds the toolbox directory's lock, and that file's
// temporary is on disk.
//
//   stalled_install <toolbox directory> <file> [<milliseconds> | <go file>]
//
// <file> is 1 to stop at the make include file, 2 at the loader script:
// its flush takes the milliseconds given, or lasts until the go file
// exists, or never returns. The Scilab directory is "C:\stalled".
#include <cstdint>
#include <cstdio>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "platform/forwarding_file_system.h"
#include "core/install_run.h"
#include "platform/current_root.h"
#include "platform/platform.h"

#ifdef _WIN32
#include "platform/win32/utf16_win32.h"
#endif

namespace {

class StallingFileSystem;

// A file whose flush waits as its file system says.
class StallingFile final : public halvex::WritableFile {
 public:
  StallingFile(std::unique_ptr<halvex::WritableFile> file, StallingFileSystem& files)
      : file_(std::move(file)), files_(files) {}
  halvex::Error Write(std::string_view bytes) override { return file_->Write(bytes); }
  halvex::Error Flush() override;
  halvex::Error Close() override { return file_->Close(); }
  std::intptr_t SystemHandle() const override { return file_->SystemHandle(); }

 private:
  std::unique_ptr<halvex::WritableFile> file_;
  StallingFileSystem& files_;
};

class StallingFileSystem final : public halvex::ForwardingFileSystem {
 public:
  // A pause of -1 is for good, or until `go` exists where one is named.
  StallingFileSystem(int stallAt, long pause, std::string go)
      : ForwardingFileSystem(halvex::SystemFileSystem()),
        stallAt_(stallAt),
        pause_(pause),
        go_(std::move(go)) {}

  halvex::Result<std::unique_ptr<halvex::WritableFile>> CreateNew(
      halvex::HeldDirectory& directory, const std::string& name) override {
    halvex::Result<std::unique_ptr<halvex::WritableFile>> made =
        ForwardingFileSystem::CreateNew(directory, name);
    if (made.value) made.value = std::make_unique<StallingFile>(std::move(made.value), *this);
    return made;
  }

  // Before the flush numbered `stallAt` of this run.
  void BeforeFlush() {
    if (++flushes_ != stallAt_) return;
    if (pause_ < 0) {
      while (go_.empty() || KindOf(go_) == halvex::PathKind::Missing) {
        halvex::SystemClock().Sleep(go_.empty() ? 1000 : 20);
      }
    } else {
      halvex::SystemClock().Sleep(static_cast<std::uint32_t>(pause_));
    }
  }

 private:
  int stallAt_;
  long pause_;
  std::string go_;
  int flushes_ = 0;
};

halvex::Error StallingFile::Flush() {
  files_.BeforeFlush();
  return file_->Flush();
}

int Run(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2 && arguments.size() != 3) return 2;
  const bool pause = arguments.size() == 3 && !arguments[2].empty() &&
                     arguments[2].find_first_not_of("0123456789") == std::string::npos;
  StallingFileSystem files(std::stoi(arguments[1]), pause ? std::stol(arguments[2]) : -1,
                           arguments.size() == 3 && !pause ? arguments[2] : std::string());
  halvex::NoLauncher noBuild;
  const halvex::Error error =
      halvex::RunInstall(
          {"C:\\stalled", arguments[0]},
          {files, noBuild, halvex::SystemLockFiles(), halvex::SystemClock(),
           halvex::SystemFileEncoding(), halvex::SystemRandomSource(), noBuild.WorkingDirectory(),
           halvex::CurrentRoot()})
          .error;
  if (!error) return 0;
  std::fprintf(stderr, "stalled_install: %s\n", error.Message().c_str());
  return 1;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(halvex::FromUtf16(argv[i]));
  return Run(arguments);
}
#else
int main(int argc, char** argv) { return Run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
