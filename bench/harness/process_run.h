#pragma once

#include <vector>

#include "bench/common/native_path.h"

namespace bench {

// Starts `command` (program and arguments), waits for it to end and returns
// the milliseconds from just before the start to its end; a negative value
// when it could not start or ended with a non-zero exit code.
double TimeProcessRun(const std::vector<NativePath>& command);

}  // namespace bench
