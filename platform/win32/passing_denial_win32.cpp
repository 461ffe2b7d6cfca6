#include "platform/win32/passing_denial_win32.h"

#include "platform/win32/handles_win32.h"

namespace halvex {

namespace {

constexpr DWORD LastingKinds = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY;

}  // namespace

Denial DenialOf(const NameSeen& seen, bool openHandleDenies) {
  switch (seen.attributesError) {
    case ERROR_SUCCESS:
      if (seen.attributes & LastingKinds) return Denial::Lasting;
      return openHandleDenies ? Denial::Passing : Denial::Lasting;
    case ERROR_ACCESS_DENIED:
      // Delete pending: listed, but neither its attributes nor the file
      // itself may be had until the last handle closes.
      return seen.listed && !(seen.listedAttributes & LastingKinds) ? Denial::Passing
                                                                    : Denial::Lasting;
    case ERROR_FILE_NOT_FOUND: return Denial::Passing;  // gone meanwhile: the next try decides
    default: return Denial::Lasting;
  }
}

NameSeen LookAt(const std::wstring& path) {
  NameSeen seen;
  seen.attributes = GetFileAttributesW(path.c_str());
  if (seen.attributes == INVALID_FILE_ATTRIBUTES) AddListing(path, GetLastError(), seen);
  return seen;
}

void AddListing(const std::wstring& path, DWORD attributesError, NameSeen& seen) {
  seen.attributesError = attributesError;
  if (attributesError == ERROR_FILE_NOT_FOUND || attributesError == ERROR_PATH_NOT_FOUND) return;
  WIN32_FIND_DATAW entry;
  const UniqueFindHandle search(FindFirstFileW(path.c_str(), &entry));
  if (search) {
    seen.listed = true;
    seen.listedAttributes = entry.dwFileAttributes;
  }
}

}  // namespace halvex
