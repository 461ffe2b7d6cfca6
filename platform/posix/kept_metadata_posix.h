#pragma once

// The replacement that keeps what was set on the old file: the written
// temporary file takes the target's place with its mode, owner, group and
// extended attributes (POSIX ACLs among them), as far as they may be set.
#include <string>

#include "error.h"

namespace halvex {

// `temporary` and `target` are names in the directory open as `directory`;
// `shownTarget` names the target in a failure.
Error ReplaceKeepingAttributes(int directory, const std::string& temporary,
                               const std::string& target, const std::string& shownTarget);

}  // namespace halvex
