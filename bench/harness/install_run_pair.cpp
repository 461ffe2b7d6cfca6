#include "bench/harness/install_run_pair.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "bench/baseline/bare_install.h"
#include "core/install_run.h"
#include "platform/current_root.h"
#include "core/loader_script.h"
#include "core/path_incl.h"

namespace bench {

namespace {

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

InstallRunPair::InstallRunPair(const std::string& scratchDirectory) {
  const std::filesystem::path scratch = std::filesystem::u8path(scratchDirectory);
  const std::filesystem::path product = scratch / "product";
  const std::filesystem::path bare = scratch / "bare";
  std::filesystem::create_directories(product);
  std::filesystem::create_directories(bare);

  settings_.ScilabDir = halvex::DefaultScilabDir;
  settings_.HalvexDir = product.u8string();
  bareDirectory_ = bare.native();

  RunProduct();
  pathIncl_ = ReadWholeFile(std::filesystem::u8path(halvex::PathInclPath(settings_)));
  loaderScript_ = ReadWholeFile(std::filesystem::u8path(halvex::LoaderScriptPath(settings_)));
  if (!RunBare()) throw std::runtime_error("the bare calls failed in " + bare.string());
}

void InstallRunPair::RunProduct() const {
  halvex::NoLauncher noBuild;  // as the bare calls start no build
  const halvex::InstallOutcome outcome =
      halvex::RunInstall(settings_, {halvex::SystemFileSystem(), noBuild, halvex::SystemLockFiles(),
                                     halvex::SystemClock(), halvex::SystemFileEncoding(),
                                     halvex::SystemRandomSource(), noBuild.WorkingDirectory(),
                                     halvex::CurrentRoot()});
  if (outcome.Failed()) throw std::runtime_error(outcome.error.Message());
}

bool InstallRunPair::RunBare() const {
  return InstallBare(bareDirectory_, pathIncl_, loaderScript_);
}

}  // namespace bench
