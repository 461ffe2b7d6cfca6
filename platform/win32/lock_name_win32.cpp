#include "platform/win32/lock_name_win32.h"

namespace halvex {

namespace {

LockDecision Fail(DWORD error) { return {LockStep::Failed, LockObstacle::None, error}; }
LockDecision InTheWay(LockObstacle obstacle) { return {LockStep::InTheWay, obstacle}; }

}  // namespace

LockObstacle LockObstacleOf(DWORD attributes, ULONGLONG size) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return LockObstacle::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return LockObstacle::Directory;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return LockObstacle::SpecialFile;
  if (attributes & FILE_ATTRIBUTE_READONLY) return LockObstacle::ReadOnlyFile;
  if (size != 0) return LockObstacle::FileNotEmpty;
  return LockObstacle::None;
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
      if (const LockObstacle what = LockObstacleOf(name.attributes, seen.size);
          what != LockObstacle::None) {
        return InTheWay(what);
      }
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
  if (const LockObstacle what = LockObstacleOf(name.listedAttributes & Kinds, 0);
      what != LockObstacle::None) {
    return InTheWay(what);
  }
  // Listed, but its attributes cannot be read: Wine says so of a FIFO or
  // a device (which it lists as a plain file) ...
  if (name.attributesError == ERROR_INVALID_PARAMETER) return InTheWay(LockObstacle::SpecialFile);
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
