#pragma once

#include <string>

#include "file_system.h"

namespace halvex {

// Removes what runs killed while writing left in `directory`: temporary
// files beside the make include file and the loader script, named exactly
// as the writer names them. Best effort: one that cannot be removed stays
// and fails nothing, and so does a directory that cannot be listed. Only a
// run that holds the directory's InstallLock may call it, or it could take
// a live run's temporary file away.
void RemoveLeftovers(const std::string& directory, FileSystem& files);

}  // namespace halvex
