#include "bench/baseline/bare_install.h"

namespace bench {

namespace {

bool ReplaceInDirectory(const NativePath& directory, const NativePath& name,
                        std::string_view bytes) {
  const NativePath target = JoinPath(directory, name);
  return ReplaceFileBare(target + BENCH_NATIVE(".~0.tmp"), target, bytes);
}

}  // namespace

bool InstallBare(const NativePath& directory, std::string_view pathIncl,
                 std::string_view loaderScript) {
  return ReplaceInDirectory(directory, BENCH_NATIVE("Path.incl"), pathIncl) &&
         ReplaceInDirectory(directory, BENCH_NATIVE("halvex.sce"), loaderScript);
}

}  // namespace bench
