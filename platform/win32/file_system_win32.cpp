#include "file_system.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "directory_listing.h"
#include "directory_listing_win32.h"
#include "file_calls_win32.h"
#include "followed_links_win32.h"
#include "handles_win32.h"
#include "kept_metadata_win32.h"
#include "long_path_win32.h"
#include "new_file_win32.h"

namespace halvex {

namespace {

// Every name is worked on in a directory held by the handles of its whole
// way (Win32HeldDirectory): none of them can be renamed or deleted while
// the run holds it, so the directory's path names that same directory.
class Win32FileSystem final : public FileSystem {
 public:
  Result<std::unique_ptr<HeldDirectory>> OpenDirectory(const std::string& path) override {
    Result<std::unique_ptr<HeldDirectory>> opened;
    UnfollowedLink stop;
    opened.error = OpenDirectoryWay(path, opened.value, stop);
    if (!opened.error && stop.reason != UnfollowedLink::Reason::None) {
      opened.error = Error::LinkNotFollowed(std::move(stop));
    }
    return opened;
  }

  Result<FileWay> FinalTarget(HeldDirectory& directory, const std::string& name) override {
    Result<FileWay> found;
    UnfollowedLink stop;
    found.error = FollowLinks(directory, name, found.value, stop);
    if (!found.error && stop.reason != UnfollowedLink::Reason::None) {
      found.error = Error::LinkNotFollowed(std::move(stop));
    }
    return found;
  }

  Error CheckReplaceable(HeldDirectory& directory, const std::string& name) override {
    const std::string path = directory.PathOf(name);
    const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};  // missing: creating it decides
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
      // What opening it for writing would report on Windows.
      return SystemError("replace " + path, ERROR_ACCESS_DENIED);
    }
    return {};
  }

  // Held by its open handle alone (see CreateHeldNewFile).
  Result<std::unique_ptr<WritableFile>> CreateNew(HeldDirectory& directory,
                                                  const std::string& name) override {
    return CreateHeldNewFile(directory.PathOf(name));
  }

  Error Replace(WritableFile& file, HeldDirectory& directory, const std::string& from,
                const std::string& to) override {
    const std::string fromPath = directory.PathOf(from);
    const std::intptr_t shown = file.SystemHandle();
    const HANDLE held = shown != WritableFile::NoSystemHandle ? reinterpret_cast<HANDLE>(shown)
                                                              : HeldHandleAt(fromPath);
    return ReplaceKeepingAttributes(held, fromPath, directory.PathOf(to));
  }

  // The writer's own file goes through its handle, which shares deletion
  // with nobody where it may delete; else by its name.
  void Remove(HeldDirectory& directory, const std::string& name) override {
    const std::string path = directory.PathOf(name);
    if (!RemoveHeldNewFile(path)) SystemFileCalls().deleteFile(Win32Path(path).c_str());
  }

  // Opened for deletion alone, sharing nothing, so that a live writer's
  // handle refuses it; then deleted through that handle, so that exactly
  // the file looked at goes, and only a plain file (never a link or a
  // directory of that name).
  void RemoveLeftover(HeldDirectory& directory, const std::string& name) override {
    const UniqueFileHandle file(SystemFileCalls().createFile(
        Win32Path(directory.PathOf(name)).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !GetFileInformationByHandle(file.Get(), &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      return;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof disposition);
  }

  PathKind KindOf(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::Directory : PathKind::File;
  }

  Result<std::vector<std::string>> ListDirectory(HeldDirectory& directory) override {
    return ListHeldDirectoryNames(static_cast<Win32HeldDirectory&>(directory).Listing(),
                                  directory.Path());
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem files;
  return files;
}

}  // namespace halvex
