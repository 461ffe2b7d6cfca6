#include "file_system.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "directory_listing.h"
#include "file_calls_win32.h"
#include "followed_links_win32.h"
#include "handles_win32.h"
#include "kept_metadata_win32.h"
#include "long_path_win32.h"
#include "new_file_win32.h"

namespace halvex {

namespace {

class Win32FileSystem final : public FileSystem {
 public:
  Error CheckReplaceable(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};  // missing: creating it decides
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
      // What opening it for writing would report on Windows.
      return SystemError("replace " + path, ERROR_ACCESS_DENIED);
    }
    return {};
  }

  // Held by its open handle alone (see CreateHeldNewFile).
  NewFile CreateNew(const std::string& path) override { return CreateHeldNewFile(path); }

  Error Replace(WritableFile& file, const std::string& from, const std::string& to) override {
    const std::intptr_t shown = file.SystemHandle();
    const HANDLE held = shown != WritableFile::NoSystemHandle ? reinterpret_cast<HANDLE>(shown)
                                                              : HeldHandleAt(from);
    return ReplaceKeepingAttributes(held, from, to);
  }

  Result<LinkTarget> FinalTarget(const std::string& path) override {
    Result<LinkTarget> found;
    found.error = FollowLinks(path, found.value.target, found.value.stop);
    return found;
  }

  // The writer's own file goes through its handle, which shares deletion
  // with nobody where it may delete; else by its name.
  void Remove(const std::string& path) override {
    if (!RemoveHeldNewFile(path)) SystemFileCalls().deleteFile(Win32Path(path).c_str());
  }

  // Opened for deletion alone, sharing nothing, so that a live writer's
  // handle refuses it; then deleted through that handle, so that exactly
  // the file looked at goes, and only a plain file (never a link or a
  // directory of that name).
  void RemoveLeftover(const std::string& path) override {
    const UniqueFileHandle file(SystemFileCalls().createFile(
        Win32Path(path).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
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

  Result<std::vector<std::string>> ListDirectory(const std::string& directory) override {
    return ListDirectoryNames(directory);
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem files;
  return files;
}

}  // namespace halvex
