#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/file_system.h"

namespace halvex {

// Removes what runs killed while writing left in `directory`: temporary
// files beside the files named `names`, named exactly as the writer names
// them, that no live writer holds (a run into another toolbox directory
// whose link leads here may be writing one now). Best effort: one that
// cannot be removed stays and fails nothing, and so does a directory that
// cannot be listed.
void RemoveLeftovers(HeldDirectory& directory, std::initializer_list<std::string_view> names,
                     FileSystem& files);

}  // namespace halvex
