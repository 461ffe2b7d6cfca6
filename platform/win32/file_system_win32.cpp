#include "file_system.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "directory_listing.h"
#include "followed_links_win32.h"
#include "handles_win32.h"
#include "kept_metadata_win32.h"
#include "long_path_win32.h"

namespace halvex {

namespace {

// A file made by CreateNew, held by its open handle.
class Win32NewFile final : public WritableFile {
 public:
  explicit Win32NewFile(UniqueFileHandle handle) : handle_(std::move(handle)) {}

  Error Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD chunk =
          bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
      if (!WriteFile(handle_.Get(), bytes.data(), chunk, &written, nullptr)) {
        return LastSystemError("write");
      }
      bytes.remove_prefix(written);
    }
    return {};
  }

  Error Flush() override {
    if (!FlushFileBuffers(handle_.Get())) return LastSystemError("flush");
    return {};
  }

  Error Close() override {
    if (!CloseHandle(handle_.Release())) return LastSystemError("close");
    return {};
  }

  std::intptr_t SystemHandle() const override {
    return reinterpret_cast<std::intptr_t>(handle_.Get());
  }

 private:
  UniqueFileHandle handle_;
};

// A new file is written through and may be renamed by its own handle: the
// move over the target is then made on the very file written, with no
// second open by name, and goes to the disk before it returns, as
// MOVEFILE_WRITE_THROUGH would have it. Shared for reading and deletion:
// the move by name (which needs deletion) still goes through while it is
// open, a reader of the target just after the move gets in, and a sweep,
// which asks to share nothing, gets a sharing violation.
constexpr DWORD NewFileSharing = FILE_SHARE_READ | FILE_SHARE_DELETE;
constexpr DWORD NewFileFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH;

HANDLE CreateNewFile(const std::wstring& name, DWORD access) {
  return CreateFileW(name.c_str(), access, NewFileSharing, nullptr, CREATE_NEW, NewFileFlags,
                     nullptr);
}

// Every name is worked on in a directory held by the handles of its whole
// way (Win32HeldDirectory): none of them can be renamed or deleted while
// the run holds it, so the directory's path names that same directory.
class Win32FileSystem final : public FileSystem {
 public:
  Result<DirectoryWay> OpenDirectory(const std::string& path) override {
    Result<DirectoryWay> opened;
    opened.error = OpenDirectoryWay(path, opened.value);
    return opened;
  }

  Result<FileWay> FinalTarget(HeldDirectory& directory, const std::string& name) override {
    Result<FileWay> found;
    found.error = FollowLinks(directory, name, found.value);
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

  // Held by its open handle (see CreateNewFile). Where asking also for the
  // right to delete it is refused, it is made without and moved by its
  // name, as a plain replace would: asking for more must not fail a run
  // that the plain way would finish.
  NewFile CreateNew(HeldDirectory& directory, const std::string& fileName) override {
    const std::string path = directory.PathOf(fileName);
    const std::wstring name = Win32Path(path);
    UniqueFileHandle file(CreateNewFile(name, GENERIC_WRITE | DELETE));
    if (!file && GetLastError() == ERROR_ACCESS_DENIED)
      file.Reset(CreateNewFile(name, GENERIC_WRITE));
    NewFile made;
    if (!file) {
      const DWORD error = GetLastError();
      made.nameTaken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
      made.error = SystemError("create " + path, error);
      return made;
    }
    made.file = std::make_unique<Win32NewFile>(std::move(file));
    return made;
  }

  Error Replace(WritableFile& file, HeldDirectory& directory, const std::string& from,
                const std::string& to) override {
    return ReplaceKeepingAttributes(reinterpret_cast<HANDLE>(file.SystemHandle()),
                                    directory.PathOf(from), directory.PathOf(to));
  }

  void Remove(HeldDirectory& directory, const std::string& name) override {
    DeleteFileW(Win32Path(directory.PathOf(name)).c_str());
  }

  // Opened for deletion alone, sharing nothing, so that a live writer's
  // handle refuses it; then deleted through that handle, so that exactly
  // the file looked at goes, and only a plain file (never a link or a
  // directory of that name).
  void RemoveLeftover(HeldDirectory& directory, const std::string& name) override {
    const UniqueFileHandle file(CreateFileW(Win32Path(directory.PathOf(name)).c_str(),
                                            DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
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
    return ListDirectoryNames(directory.Path());
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem files;
  return files;
}

}  // namespace halvex
