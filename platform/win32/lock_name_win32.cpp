#include "lock_name_win32.h"

namespace halvex {

namespace {

constexpr const char* SpecialFile = "a device or other special file";

LockDecision Fail(DWORD error) { return {LockStep::Failed, nullptr, error}; }
LockDecision InTheWay(const char* what) { return {LockStep::InTheWay, what}; }

}  // namespace

const char* LockObstacle(DWORD attributes, ULONGLONG size) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return "a link";
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "a directory";
  if (attributes & FILE_ATTRIBUTE_DEVICE) return SpecialFile;
  if (attributes & FILE_ATTRIBUTE_READONLY) return "a read-only file";
  if (size != 0) return "a file that is not empty";
  return nullptr;
}

LockDecision DecideLockName(const LockNameSeen& seen) {
  const DWORD created = seen.createError;
  if (created == ERROR_SHARING_VIOLATION) return {LockStep::Held};
  // A file or directory of that name answers "exists"; a directory, or a
  // file whose deletion waits, may answer access denied.
  if (created != ERROR_FILE_EXISTS && created != ERROR_ALREADY_EXISTS &&
      created != ERROR_ACCESS_DENIED) {
    return Fail(created);
  }
  const NameSeen& name = seen.name;
  switch (name.attributesError) {
    case ERROR_SUCCESS:
      if (const char* what = LockObstacle(name.attributes, seen.size)) return InTheWay(what);
      return {LockStep::Open};
    case ERROR_FILE_NOT_FOUND:
      // Its holder has just let go; but a name that was never there was
      // denied for the directory's sake, which lasts.
      return created == ERROR_ACCESS_DENIED ? Fail(created) : LockDecision{LockStep::Again};
    case ERROR_PATH_NOT_FOUND: return Fail(ERROR_PATH_NOT_FOUND);
    default: break;
  }
  if (!name.listed) return Fail(created == ERROR_ACCESS_DENIED ? created : name.attributesError);
  // What the listing shows of its kind (its size it may not show yet).
  constexpr DWORD Kinds =
      FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
  if (const char* what = LockObstacle(name.listedAttributes & Kinds, 0)) return InTheWay(what);
  // Listed, but its attributes cannot be read: Wine says so of a FIFO or
  // a device (which it lists as a plain file) ...
  if (name.attributesError == ERROR_INVALID_PARAMETER) return InTheWay(SpecialFile);
  // ... Windows of a file whose deletion waits for someone else's handle.
  if (DenialOf(name, false) == Denial::Passing) return {LockStep::Held};
  return Fail(name.attributesError);
}

LockDecision DecideLockOpen(DWORD openError, const NameSeen& afterwards) {
  switch (openError) {
    case ERROR_SHARING_VIOLATION: return {LockStep::Held};
    case ERROR_FILE_NOT_FOUND: return {LockStep::Again};
    case ERROR_ACCESS_DENIED:
      // Denied while the name is plainly readable: the file's permissions
      // (another user's leftover), which no wait changes.
      if (DenialOf(afterwards, false) == Denial::Passing) return {LockStep::Held};
      return Fail(openError);
    default: return Fail(openError);
  }
}

}  // namespace halvex
