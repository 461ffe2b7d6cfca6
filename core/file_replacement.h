#pragma once

#include <string>

#include "errors.h"

namespace halvex {

// The last step of writing a file: the written temporary file takes the
// target's place, in one step: `target` has either its old or its new
// content, whatever happens.
//
// First the temporary file is given what was set on the target it is to
// replace, so that a replacement changes only the content. POSIX: the permission bits,
// and owner and group where this process may set them (elsewhere they stay
// this process's own). Windows: the hidden, system, archive and
// not-content-indexed attributes. Without a target there is nothing to
// keep: the temporary file keeps the defaults a new file gets.
//
// Then it is moved over the target. On Windows a virus scanner or an
// indexer may hold either file for a moment: a sharing violation, a lock
// violation, or access denied on a target that is not read-only is tried
// again for up to about two seconds before it counts. Any other error
// counts at once.
Error ReplaceKeepingAttributes(const std::string& temporary, const std::string& target);

}  // namespace halvex
