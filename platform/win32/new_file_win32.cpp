#include "platform/win32/new_file_win32.h"

#include <memory>
#include <utility>

#include "platform/win32/file_calls_win32.h"
#include "platform/win32/handles_win32.h"
#include "platform/win32/replacement_decisions_win32.h"

namespace halvex {

namespace {

// What is asked for the new file, in turn while it is refused. The right
// to delete it lets the move go by the handle; where it is granted, the
// file is not shared for deletion, so that nobody else may rename it away
// or put another file at its name while it is held. Where it is refused,
// the file is moved by name, as a plain replace would, and must be shared
// for deletion for that. The right to change its access control list lets
// the old file's list be set through the handle. Asking for more must not
// fail a run that the plain way would finish. Reading is shared, so that a
// reader of the target just after the move gets in; a sweep, which asks
// to share nothing, gets a sharing violation.
struct NewFileAsk {
  DWORD access;
  DWORD sharing;
};
constexpr NewFileAsk NewFileAsks[] = {
    {GENERIC_WRITE | DELETE | WRITE_DAC, FILE_SHARE_READ},
    {GENERIC_WRITE | DELETE, FILE_SHARE_READ},
    {GENERIC_WRITE | WRITE_DAC, FILE_SHARE_READ | FILE_SHARE_DELETE},
    {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE},
};

// Written through, so that the move, by the handle, goes to the disk before
// it returns, as MOVEFILE_WRITE_THROUGH would have it. Made as the name
// itself, never through a link that leads somewhere else: the reparse
// point is looked at before the disposition, so a link of that name,
// dangling or not, is a name that exists.
constexpr DWORD NewFileFlags =
    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT;

// The files this process holds, so that the move and the clean-up, which
// get a handle or a name, can tell what the handle may do and find the
// handle of a name. Writers may run on more than one thread.
SRWLOCK heldFilesLock = SRWLOCK_INIT;

class Win32NewFile;
Win32NewFile* firstHeldFile = nullptr;

class HeldFilesLocked {
 public:
  HeldFilesLocked() { AcquireSRWLockExclusive(&heldFilesLock); }
  ~HeldFilesLocked() { ReleaseSRWLockExclusive(&heldFilesLock); }
  HeldFilesLocked(const HeldFilesLocked&) = delete;
  HeldFilesLocked& operator=(const HeldFilesLocked&) = delete;
};

// A file made by CreateHeldNewFile, held by its open handle.
class Win32NewFile final : public WritableFile {
 public:
  Win32NewFile(UniqueFileHandle handle, DWORD access, std::wstring path)
      : handle_(std::move(handle)), access_(access), path_(std::move(path)) {
    const HeldFilesLocked locked;
    next_ = firstHeldFile;
    if (next_) next_->previous_ = this;
    firstHeldFile = this;
  }

  ~Win32NewFile() override {
    const HeldFilesLocked locked;
    if (previous_) previous_->next_ = next_;
    if (next_) next_->previous_ = previous_;
    if (firstHeldFile == this) firstHeldFile = next_;
  }

  Win32NewFile(const Win32NewFile&) = delete;
  Win32NewFile& operator=(const Win32NewFile&) = delete;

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
    HANDLE handle;
    {
      const HeldFilesLocked locked;
      handle = handle_.Release();
    }
    if (!CloseHandle(handle)) return LastSystemError("close");
    return {};
  }

  std::intptr_t SystemHandle() const override {
    return reinterpret_cast<std::intptr_t>(handle_.Get());
  }

  // Looked at with the files' lock held.
  static Win32NewFile* Of(HANDLE held) {
    for (Win32NewFile* file = firstHeldFile; file; file = file->next_) {
      if (held != INVALID_HANDLE_VALUE && file->handle_.Get() == held) return file;
    }
    return nullptr;
  }
  static Win32NewFile* At(const std::wstring& path) {
    for (Win32NewFile* file = firstHeldFile; file; file = file->next_) {
      if (file->handle_ && !file->moved_ && file->path_ == path) return file;
    }
    return nullptr;
  }

  DWORD Access() const { return access_; }
  HANDLE Handle() const { return handle_.Get(); }
  void NoteMoved() { moved_ = true; }

 private:
  UniqueFileHandle handle_;
  DWORD access_;
  std::wstring path_;
  bool moved_ = false;
  Win32NewFile* previous_ = nullptr;
  Win32NewFile* next_ = nullptr;
};

}  // namespace

Result<std::unique_ptr<WritableFile>> CreateHeldNewFile(const std::wstring& path,
                                                        const HeldDirectory& directory,
                                                        const std::string& name) {
  DWORD error = ERROR_SUCCESS;
  NewFileCreate next = NewFileCreate::Fail;
  for (const NewFileAsk& ask : NewFileAsks) {
    UniqueFileHandle file(SystemFileCalls().createFile(path.c_str(), ask.access, ask.sharing,
                                                       nullptr, CREATE_NEW, NewFileFlags, nullptr));
    if (file) return {std::make_unique<Win32NewFile>(std::move(file), ask.access, path), {}};
    error = GetLastError();
    next = CreateNewAfter(error);
    if (next != NewFileCreate::AskForLess) break;
  }
  // The last refusal's error, named as the caller named the file.
  Error failed = SystemError("create " + directory.PathOf(name), error);
  if (next == NewFileCreate::NameTaken) return {nullptr, Error::NameTaken(std::move(failed))};
  return {nullptr, std::move(failed)};
}

namespace {

// The access of the file held as `held`, or none (0) for a handle that is
// not one made here; where `moved`, noted as moved too.
DWORD LookUpHeld(HANDLE held, bool moved) {
  const HeldFilesLocked locked;
  Win32NewFile* file = Win32NewFile::Of(held);
  if (!file) return 0;
  if (moved) file->NoteMoved();
  return file->Access();
}

}  // namespace

DWORD HeldAccessOf(HANDLE held) { return LookUpHeld(held, false); }

HANDLE HeldHandleAt(const std::wstring& path) {
  const HeldFilesLocked locked;
  const Win32NewFile* file = Win32NewFile::At(path);
  return file ? file->Handle() : INVALID_HANDLE_VALUE;
}

void NoteHeldFileMoved(HANDLE held) { LookUpHeld(held, true); }

bool RemoveHeldNewFile(const std::wstring& path) {
  const HeldFilesLocked locked;
  const Win32NewFile* file = Win32NewFile::At(path);
  if (!file || !(file->Access() & DELETE)) return false;
  // Deleted when its writer lets it go, which a failed writer does next.
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SystemFileCalls().setFileInformation(file->Handle(), FileDispositionInfo, &disposition,
                                              sizeof disposition) != FALSE;
}

}  // namespace halvex
