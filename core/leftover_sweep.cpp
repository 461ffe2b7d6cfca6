/*
 * Lists the held directory once and has the file system remove each entry that is a temporary name
 * of one of the given files; other entries are left alone.
 */
#include "core/leftover_sweep.h"

#include <string>
#include <vector>

#include "core/temporary_name.h"

namespace halvex {

void RemoveLeftovers(HeldDirectory& directory, std::initializer_list<std::string_view> names,
                     FileSystem& files) {
  const Result<std::vector<std::string>> entries = files.ListDirectory(directory);
  if (entries.error) return;
  for (const std::string& entry : entries.value) {
    for (const std::string_view name : names) {
      if (IsTemporaryNameOf(entry, name)) files.RemoveLeftover(directory, entry);
    }
  }
}

}  // namespace halvex
