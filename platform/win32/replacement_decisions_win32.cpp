#include "platform/win32/replacement_decisions_win32.h"

namespace halvex {

namespace {

// The answers of a volume or a redirector that has no such thing at all.
bool Unsupported(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_CALL_NOT_IMPLEMENTED;
}

}  // namespace

NewFileCreate CreateNewAfter(DWORD error) {
  switch (error) {
    // The new file's inherited list (an OWNER RIGHTS entry, a share with
    // Change) may not give its creator the right to delete it or to change
    // its list; a directory that takes no new file at all refuses each ask,
    // and the last one's answer is the one told.
    case ERROR_ACCESS_DENIED: return NewFileCreate::AskForLess;
    case ERROR_FILE_EXISTS:  // what CREATE_NEW answers for a name that exists (documented)
    case ERROR_ALREADY_EXISTS: return NewFileCreate::NameTaken;  // as some redirectors answer
    default: return NewFileCreate::Fail;
  }
}

StreamHolder StreamHolderOf(const BY_HANDLE_FILE_INFORMATION& held,
                            const BY_HANDLE_FILE_INFORMATION& stream) {
  return held.dwVolumeSerialNumber == stream.dwVolumeSerialNumber &&
                 held.nFileIndexHigh == stream.nFileIndexHigh &&
                 held.nFileIndexLow == stream.nFileIndexLow
             ? StreamHolder::HeldFile
             : StreamHolder::Other;
}

StreamSearch FirstStreamAfter(DWORD error) {
  switch (error) {
    case ERROR_HANDLE_EOF:         // no streams
    case ERROR_INVALID_PARAMETER:  // a file system without streams (FAT32, exFAT, many shares)
    case ERROR_ACCESS_DENIED:      // they may not be listed: a plain replace keeps none either
    case ERROR_FILE_NOT_FOUND:     // gone meanwhile: the move decides
    case ERROR_PATH_NOT_FOUND: return StreamSearch::NoneLeft;
    default: return Unsupported(error) ? StreamSearch::NoneLeft : StreamSearch::Fail;
  }
}

StreamSearch NextStreamAfter(DWORD error) {
  return error == ERROR_HANDLE_EOF ? StreamSearch::NoneLeft : StreamSearch::Fail;
}

StreamCopy StreamOpenAfter(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:     // the stream went meanwhile
    case ERROR_ACCESS_DENIED:      // it may not be read
    case ERROR_SHARING_VIOLATION:  // someone holds it alone
    case ERROR_INVALID_PARAMETER:  // its name or streams at all are not taken here
    case ERROR_INVALID_NAME: return StreamCopy::Skip;
    default: return Unsupported(error) ? StreamCopy::Skip : StreamCopy::Fail;
  }
}

ListRead ListReadAfter(DWORD error) {
  if (error == ERROR_INSUFFICIENT_BUFFER) return ListRead::Grow;
  if (Unsupported(error)) return ListRead::NoLists;
  // Access denied (no right to read it, as for a write-only file under
  // Wine), and whatever else: a plain replace would not have read it.
  return ListRead::Unreadable;
}

ListWrite ListWriteAfter(DWORD error) {
  // Out of memory is the run's trouble, not the list's.
  if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY) return ListWrite::Fail;
  // Access denied (no right to change the permissions: a share with
  // "Change", an OWNER RIGHTS entry, some NAS devices), a privilege not
  // held, a volume without lists, or any other refusal.
  return ListWrite::NotSet;
}

AttributesWrite AttributesWriteAfter(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_PARAMETER: return AttributesWrite::Leave;
    default: return Unsupported(error) ? AttributesWrite::Leave : AttributesWrite::Fail;
  }
}

Move MoveAfter(DWORD error, const NameSeen& target, DWORD deleteOpenError) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return Move::Retry;
    // A target open elsewhere without sharing deletion denies the move, as
    // its read-only attribute, a directory and its permissions do for good.
    // Opening it for deletion tells them apart where its attributes do
    // not: a holder shows as a sharing violation, a list that does not let
    // this user delete it as access denied, which no wait changes. Where it
    // opens, the holder has just let go, or the denial is the directory's:
    // the next tries decide, within the short wait.
    case ERROR_ACCESS_DENIED:
      if (DenialOf(target, true) == Denial::Lasting) return Move::Fail;
      if (target.attributesError == ERROR_SUCCESS && deleteOpenError == ERROR_ACCESS_DENIED) {
        return Move::Fail;
      }
      return Move::Retry;
    default: return Move::Fail;
  }
}

}  // namespace halvex
