#pragma once

// The file services the core rests on, behind one interface, with the
// kinds of path and the links it will not follow as values.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace halvex {

// What is at a path, as far as the caller may see: nothing (or nothing it
// may look at), a file, or a directory.
enum class PathKind { Missing, File, Directory };

// A symbolic link on the way to the file that writing a name would
// replace, which a run must not go through. What the system found, as
// values; the core says it in words.
struct UnfollowedLink {
  enum class Reason {
    None,  // nothing in the way: the name may be written
    // It belongs to someone other than the user who runs the installer
    // (on POSIX also root and the owner of the directory that holds it,
    // on Windows the Administrators group and the system): anyone who may
    // write that directory could have put it there.
    OtherOwner,
    LeadsToDirectory,
    LeadsToSpecialFile,  // a device, a FIFO, a socket
  };
  Reason reason = Reason::None;
  // The link refused: for OtherOwner the link of a chain that belongs to
  // another, else the name that was asked for.
  std::string link;
  std::string leadsTo;    // where the chain ends (for the kinds of file)
  std::string ownerName;  // the link's owner's account name, "" when it has none
  std::string ownerId;    // the owner as the system numbers it: a uid, a SID
};

// Where writing a name goes (FileSystem::FinalTarget): the file to write,
// or the link in the way, when `stop` says there is one.
struct LinkTarget {
  std::string target;
  UnfollowedLink stop;
};

// A file open for writing, held as its writer's own until it is closed,
// and closed when its owner goes if not before.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual Error Write(std::string_view bytes) = 0;
  // Everything written reaches the disk before this returns.
  virtual Error Flush() = 0;
  // Gives the file up, and with it the hold on it, also when it fails.
  virtual Error Close() = 0;
  // The system's own handle of the open file (a HANDLE on Windows), so
  // that the file system that made it can work on the file it holds
  // rather than on its name; NoSystemHandle for a file that has none to
  // show. A file that adds to another passes that one's on.
  static constexpr std::intptr_t NoSystemHandle = -1;
  virtual std::intptr_t SystemHandle() const { return NoSystemHandle; }
};

// What CreateNew gives: the new file, held open; or none, because the name
// was taken (`nameTaken`, with in `error` the platform's own error for a
// name that exists, for a caller that gives up), or because it failed
// (`error` alone).
struct [[nodiscard]] NewFile {
  std::unique_ptr<WritableFile> file;
  bool nameTaken = false;
  Error error;
};

// The file services the core rests on. Each returns the platform's number
// and description on failure. Tests put a faulty one in its place to fail
// any single step.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Fails with the platform's access error when `path` exists but may not
  // be replaced: a read-only file or a directory. A missing file is fine.
  virtual Error CheckReplaceable(const std::string& path) = 0;
  // Creates `path` new and empty for writing, and holds it as the writer's
  // own until it is closed: the system's sweep (RemoveLeftover) of another
  // run leaves it alone all that while, also after Replace has moved it.
  // The name is taken, leaving nothing behind, when something of that name
  // exists already (or a sweep took the name away as it was made).
  virtual NewFile CreateNew(const std::string& path) = 0;
  // Moves `file`, made by CreateNew as `from` and still open, over `to` in
  // one step: `to` has either its old or its new content, whatever
  // happens. What was set on the old `to` stays (POSIX mode, owner, group
  // and extended attributes, ACLs among them; Windows attributes, access
  // control list and alternate data streams).
  virtual Error Replace(WritableFile& file, const std::string& from, const std::string& to) = 0;
  // The file that writing `path` should replace: `path` itself, or, when it
  // is a symbolic link, the file the link leads to (which need not exist),
  // so that the link stays and the file it shares gets the new bytes. A
  // link is followed only where the user could have made it, and only to a
  // regular file or to nothing; otherwise `stop` says which link and why,
  // and `target` is not to be written.
  virtual Result<LinkTarget> FinalTarget(const std::string& path) { return {{path, {}}, {}}; }
  // Best effort, for clean-up after a failure: the writer's own file.
  virtual void Remove(const std::string& path) = 0;
  // Best effort: removes the temporary file at `path` that a killed writer
  // left, unless a live writer still holds it (see CreateNew) or it is no
  // plain file. Never fails, never waits.
  virtual void RemoveLeftover(const std::string& path) = 0;

  virtual PathKind KindOf(const std::string& path) = 0;
  // The names of what `directory` holds, without "." and "..", in no
  // particular order.
  virtual Result<std::vector<std::string>> ListDirectory(const std::string& directory) = 0;
};

// The platform's real file system.
FileSystem& SystemFileSystem();

}  // namespace halvex
