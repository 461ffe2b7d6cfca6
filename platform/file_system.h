#pragma once

// The file services the core rests on, behind one interface, with the
// kinds of path and the links it will not follow as values.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/path_text.h"
#include "platform/unfollowed_link.h"

namespace halvex {

// What is at a path, as far as the caller may see: nothing (or nothing it
// may look at), a file, or a directory.
enum class PathKind { Missing, File, Directory };

// A directory resolved once, one component at a time, and held open for
// as long as this object lives: what is done by a name in it is done in
// this very directory, whatever becomes of the path that led here (a
// directory swapped for a link meanwhile redirects nothing). Made by a
// FileSystem, and used only with the FileSystem that made it.
class HeldDirectory {
 public:
  virtual ~HeldDirectory() = default;
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

  // The directory's path as the way to it was spelled, for messages: the
  // files in it are named FilePathIn(Path(), name).
  const std::string& Path() const { return path_; }
  std::string PathOf(std::string_view name) const { return FilePathIn(path_, name); }

 protected:
  explicit HeldDirectory(std::string path) : path_(std::move(path)) {}

 private:
  std::string path_;
};

// Where writing a name goes (FileSystem::FinalTarget): the held directory
// of the file to write and that file's name in it. The directory is the
// one the name was asked in, which its owner keeps, or one that a link
// led to, which the way holds itself. (Owned, not shared: a shared
// count's atomics would bring a threads library's start-up into the
// programs.)
struct FileWay {
  HeldDirectory* directory = nullptr;  // the one asked in, or `own`
  std::unique_ptr<HeldDirectory> own;  // held for as long as the way is
  std::string name;

  // The file's path, for messages.
  std::string Path() const { return directory ? directory->PathOf(name) : name; }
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

// The file services the core rests on. Each returns the platform's number
// and description on failure. Tests put a faulty one in its place to fail
// any single step.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The directory in which FilePathIn(`path`, name) names the files ("" is
  // the root), resolved one component at a time without letting the
  // system follow any link: each link on the way is judged as FinalTarget
  // judges a file's (it must be the user's or root's) and followed by
  // hand, and the directory reached is held.
  // A link that is not followed fails it LinkNotFollowed, naming that link.
  virtual Result<std::unique_ptr<HeldDirectory>> OpenDirectory(const std::string& path) = 0;
  // The file that writing `name` in `directory` should replace: that name
  // itself, or, when it is a symbolic link, the file the link leads to
  // (which need not exist), in the held directory that holds it, so that
  // the link stays and the file it shares gets the new bytes. Every link
  // of the chain, and every link on the way to the directory of each of
  // its hops, is followed only where the user or root made it, and only
  // to a regular file or to nothing; otherwise it fails LinkNotFollowed,
  // naming which link and why. A chain that does not end (a loop) is the
  // system's error.
  virtual Result<FileWay> FinalTarget(HeldDirectory& directory, const std::string& name) = 0;

  // What follows works by a name in a held directory, never following a
  // link at that name.

  // Fails with the platform's access error when `name` exists but may not
  // be replaced: a read-only file or a directory. A missing file is fine.
  // Nothing but a regular file is opened for the question (a link, FIFO or
  // device put at the name meanwhile fails it unopened).
  virtual Error CheckReplaceable(HeldDirectory& directory, const std::string& name) = 0;
  // Creates `name` new and empty for writing, and holds it as the writer's
  // own until it is closed: the system's sweep (RemoveLeftover) of another
  // run leaves it alone all that while, also after Replace has moved it.
  // Fails NameTaken, leaving nothing behind, when something of that name
  // exists already (or a sweep took the name away as it was made), with
  // the platform's own error for a name that exists, for a caller that
  // gives up.
  virtual Result<std::unique_ptr<WritableFile>> CreateNew(HeldDirectory& directory,
                                                          const std::string& name) = 0;
  // Moves `file`, made by CreateNew as `from` and still open, over `to` in
  // the same directory in one step: `to` has either its old or its new
  // content, whatever happens. What was set on the old `to` stays (POSIX
  // mode, owner, group and extended attributes, ACLs among them; Windows
  // attributes, access control list and alternate data streams).
  virtual Error Replace(WritableFile& file, HeldDirectory& directory, const std::string& from,
                        const std::string& to) = 0;
  // Best effort, for clean-up after a failure: the writer's own file.
  virtual void Remove(HeldDirectory& directory, const std::string& name) = 0;
  // Best effort: removes the temporary file `name` that a killed writer
  // left, unless a live writer still holds it (see CreateNew) or it is no
  // plain file. Never fails, never waits.
  virtual void RemoveLeftover(HeldDirectory& directory, const std::string& name) = 0;
  // The names of what `directory` holds, without "." and "..", in no
  // particular order.
  virtual Result<std::vector<std::string>> ListDirectory(HeldDirectory& directory) = 0;

  // What is at `path`, looked up by name: for what a run only reports on
  // (why the directory could not be used, whether the build's directory
  // holds its makefile), never for where it writes.
  virtual PathKind KindOf(const std::string& path) = 0;
};

// The platform's real file system.
FileSystem& SystemFileSystem();

}  // namespace halvex
