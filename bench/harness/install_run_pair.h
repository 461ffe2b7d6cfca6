#pragma once

#include <string>

#include "core/install_settings.h"
#include "bench/common/native_path.h"

namespace bench {

// The installation run and its yardstick, set up to write the same bytes:
// the product's RunInstall (the build launch a no-op) into
// <scratch>/product, and the bare calls into <scratch>/bare.
class InstallRunPair {
 public:
  // Creates both directories and runs the product once, whose two files
  // give the bytes that the bare calls write.
  explicit InstallRunPair(const std::string& scratchDirectory);

  void RunProduct() const;
  // Returns false when a call failed.
  bool RunBare() const;

 private:
  halvex::InstallSettings settings_;
  NativePath bareDirectory_;
  std::string pathIncl_;
  std::string loaderScript_;
};

}  // namespace bench
