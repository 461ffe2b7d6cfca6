#include "platform/file_system.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/directory_listing.h"
#include "platform/win32/directory_listing_win32.h"
#include "platform/win32/file_calls_win32.h"
#include "platform/win32/followed_links_win32.h"
#include "platform/win32/handles_win32.h"
#include "platform/win32/kept_metadata_win32.h"
#include "platform/win32/long_path_win32.h"
#include "platform/win32/new_file_win32.h"

namespace halvex {

namespace {

// Every name is worked on in a directory held by the handles of its whole
// way (Win32HeldDirectory): none of them can be renamed or deleted while
// the run holds it, so the directory's path names that same directory.
class Win32FileSystem final : public FileSystem {
 public:
  // Every held directory it is given is one it made.
  static Win32HeldDirectory& Held(HeldDirectory& directory) {
    return static_cast<Win32HeldDirectory&>(directory);
  }

  Result<std::unique_ptr<HeldDirectory>> OpenDirectory(const std::string& path) override {
    return OpenDirectoryWay(path);
  }

  Result<FileWay> FinalTarget(HeldDirectory& directory, const std::string& name) override {
    return FollowLinks(directory, name);
  }

  Error CheckReplaceable(HeldDirectory& directory, const std::string& name) override {
    const DWORD attributes = GetFileAttributesW(Held(directory).Win32PathOf(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};  // missing: creating it decides
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
      // What opening it for writing would report on Windows.
      return SystemError("replace " + directory.PathOf(name), ERROR_ACCESS_DENIED);
    }
    return {};
  }

  // Held by its open handle alone (see CreateHeldNewFile).
  Result<std::unique_ptr<WritableFile>> CreateNew(HeldDirectory& directory,
                                                  const std::string& name) override {
    return CreateHeldNewFile(Held(directory).Win32PathOf(name), directory, name);
  }

  Error Replace(WritableFile& file, HeldDirectory& directory, const std::string& from,
                const std::string& to) override {
    Win32HeldDirectory& held = Held(directory);
    const std::wstring& fromPath = held.Win32PathOf(from);
    const std::wstring& toPath = held.Win32PathOf(to);
    const std::intptr_t shown = file.SystemHandle();
    const HANDLE handle = shown != WritableFile::NoSystemHandle ? reinterpret_cast<HANDLE>(shown)
                                                                : HeldHandleAt(fromPath);
    return ReplaceKeepingMetadata(handle, fromPath, toPath, directory, to);
  }

  // The writer's own file goes through its handle, which shares deletion
  // with nobody where it may delete; else by its name.
  void Remove(HeldDirectory& directory, const std::string& name) override {
    const std::wstring& path = Held(directory).Win32PathOf(name);
    if (!RemoveHeldNewFile(path)) SystemFileCalls().deleteFile(path.c_str());
  }

  // Opened for deletion alone, sharing nothing, so that a live writer's
  // handle refuses it; then deleted through that handle, so that exactly
  // the file looked at goes, and only a plain file (never a link or a
  // directory of that name). Its attributes alone are read: the whole file
  // information would ask for the volume's serial number too.
  void RemoveLeftover(HeldDirectory& directory, const std::string& name) override {
    const UniqueFileHandle file(SystemFileCalls().createFile(
        Held(directory).Win32PathOf(name).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    FILE_BASIC_INFO basic{};
    if (!file || !GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic) ||
        (basic.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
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
    return ListHeldDirectoryNames(Held(directory).Listing(), directory.Path());
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem files;
  return files;
}

}  // namespace halvex
