#pragma once

// What the replacement of a file does with each answer of the calls that
// keep the old file's streams, attributes and access control list, and of
// the move: decided apart from the calls, so that every documented answer
// (many of which only a real Windows gives: FAT32, a network drive, a
// share without the right to change permissions) can be tried.
#include <windows.h>

#include "platform/win32/passing_denial_win32.h"

namespace halvex {

// Making the temporary file (CreateFileW, CREATE_NEW), asking for the
// rights to delete it and to change its list and then for less.
enum class NewFileCreate {
  AskForLess,  // what was asked for is refused: again with less, if there is less
  NameTaken,   // something of that name is there: another name
  Fail,
};
NewFileCreate CreateNewAfter(DWORD error);

// A stream of the temporary file, opened by its name: whether it is a
// stream of the file the writer holds (the same volume and file index).
enum class StreamHolder {
  HeldFile,  // it is: write it
  Other,     // another file has the temporary file's name: the replacement fails
};
StreamHolder StreamHolderOf(const BY_HANDLE_FILE_INFORMATION& held,
                            const BY_HANDLE_FILE_INFORMATION& stream);

// The first of the old file's streams (FindFirstStreamW) or the next one
// (FindNextStreamW).
enum class StreamSearch {
  NoneLeft,  // none (more) to keep
  Fail,      // the replacement fails with the error
};
StreamSearch FirstStreamAfter(DWORD error);
StreamSearch NextStreamAfter(DWORD error);

// Opening one stream of the old file to read, or of the new one to write
// (CreateFileW).
enum class StreamCopy {
  Skip,  // this stream cannot be had or held: the new file goes without it
  Fail,
};
StreamCopy StreamOpenAfter(DWORD error);

// Reading an access control list (GetFileSecurityW).
enum class ListRead {
  Grow,        // the buffer was too small: again with the size asked for
  Unreadable,  // the list may not be read: the new file keeps what it inherited
  NoLists,     // the volume keeps none
};
ListRead ListReadAfter(DWORD error);

// Setting the old list on the new file (SetFileSecurityW).
enum class ListWrite {
  NotSet,  // it may not be set: whether the new file's own list will do decides
  Fail,
};
ListWrite ListWriteAfter(DWORD error);

// Setting the old file's attributes on the new one (SetFileAttributesW).
enum class AttributesWrite {
  Leave,  // they may not be set here: the new file keeps its own
  Fail,
};
AttributesWrite AttributesWriteAfter(DWORD error);

// The move over the old file (by the writer's handle, or MoveFileExW),
// with how the target looked after a denial: its attributes, and what
// opening it for deletion, sharing everything, answered
// (`deleteOpenError`, ERROR_SUCCESS where it opened).
enum class Move {
  Retry,  // someone else's handle stops it for a moment
  Fail,
};
Move MoveAfter(DWORD error, const NameSeen& target, DWORD deleteOpenError);

}  // namespace halvex
