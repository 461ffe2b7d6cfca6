#pragma once

#include <windows.h>

#include <string>

namespace halvex {

// Whether `error` is access denied on a `path` that exists and is neither
// read-only nor a directory: the two lasting reasons for that answer are
// ruled out, so it comes of someone else's handle (a file whose deletion
// waits for an indexer or a virus scanner to let go, say), and passes.
inline bool DeniedOnlyForNow(DWORD error, const std::wstring& path) {
  if (error != ERROR_ACCESS_DENIED) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

}  // namespace halvex
