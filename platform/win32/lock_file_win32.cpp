#include <windows.h>

#include <memory>
#include <utility>

#include "platform/win32/file_calls_win32.h"
#include "platform/file_system.h"
#include "platform/win32/handles_win32.h"
#include "platform/lock_files.h"
#include "platform/win32/lock_name_win32.h"
#include "platform/win32/followed_links_win32.h"

namespace halvex {

namespace {

using LockTry = Result<std::unique_ptr<OurLock>>;

// The lock file `name` of `directory`, as the messages name it.
struct LockName {
  const HeldDirectory& directory;
  const std::string& name;
};

// The failure a decision that ends the attempt says. A name that went
// away meanwhile is as one held by another: the run's wait tries it again.
Error FailureOf(const LockDecision& decision, const LockName& lock) {
  switch (decision.step) {
    case LockStep::Held:
    case LockStep::Again: return Error::HeldByAnother();
    case LockStep::InTheWay: return Error::InTheWay(decision.obstacle);
    default: return SystemError("lock " + lock.directory.PathOf(lock.name), decision.error);
  }
}

LockTry Ended(const LockDecision& decision, const LockName& lock) {
  return {nullptr, FailureOf(decision, lock)};
}

// The lock, held for as long as its handle is open. A lock file made by
// this run goes with its handle; one it took stays.
class HeldFileHandle final : public OurLock {
 public:
  explicit HeldFileHandle(UniqueFileHandle handle) : handle_(std::move(handle)) {}

 private:
  UniqueFileHandle handle_;
};

LockTry Taken(UniqueFileHandle handle) {
  return {std::make_unique<HeldFileHandle>(std::move(handle)), {}};
}

LockNameSeen LookAtLockName(DWORD createError, const std::wstring& name) {
  LockNameSeen seen;
  seen.createError = createError;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) {
    seen.name.attributes = data.dwFileAttributes;
    seen.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return seen;
  }
  AddListing(name, GetLastError(), seen.name);
  return seen;
}

// What the existing file opened as `existing` is, looked at through the
// handle: what was opened is what counts. The kind first: Wine gives no
// file information for a FIFO or a device.
LockDecision DecideOpenedLock(HANDLE existing) {
  if (GetFileType(existing) != FILE_TYPE_DISK) {
    return {LockStep::InTheWay, LockObstacle::SpecialFile};
  }
  BY_HANDLE_FILE_INFORMATION opened;
  if (!GetFileInformationByHandle(existing, &opened)) {
    return {LockStep::Failed, LockObstacle::None, GetLastError()};
  }
  const ULONGLONG openedSize =
      (static_cast<ULONGLONG>(opened.nFileSizeHigh) << 32) | opened.nFileSizeLow;
  const LockObstacle what = LockObstacleOf(opened.dwFileAttributes, openedSize);
  if (what != LockObstacle::None) return {LockStep::InTheWay, what};
  return {LockStep::Open};
}

// Neither handle below is inheritable (no security attributes), so the
// started build holds no lock.
constexpr DWORD CreatedAccess = GENERIC_READ | DELETE;
constexpr DWORD TakenAccess = GENERIC_READ;

// Opened with no sharing, so that a second opener gets a sharing
// violation. A lock file made here is deleted once closed, by the handle,
// which the system does for a killed holder too. Made as the name itself:
// the reparse point is looked at before the disposition, so a link of that
// name, dangling or not, is a name that exists, never followed to make a
// file where it leads. A file that is there already (a crash of the whole
// machine left it, or it is the user's, or, under Wine, another file
// behind a Unix link that Wine does not show) is opened as it is and never
// deleted: only an empty plain file is taken, and it stays, empty, for the
// next run. A name that changed between two looks is tried again by the
// run's wait, which pauses, counts against its bound and may be ended.
LockTry TryLockFile(const std::wstring& name, const LockName& lock) {
  UniqueFileHandle file(SystemFileCalls().createFile(
      name.c_str(), CreatedAccess, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr));
  if (!file) {
    // Looked at before it is opened, so that a directory or a link is
    // never opened, let alone followed.
    const LockDecision named = DecideLockName(LookAtLockName(GetLastError(), name));
    if (named.step != LockStep::Open) return Ended(named, lock);
    file = UniqueFileHandle(SystemFileCalls().createFile(name.c_str(), TakenAccess, 0, nullptr,
                                                         OPEN_EXISTING,
                                                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
      const DWORD error = GetLastError();
      return Ended(DecideLockOpen(error, LookAt(name)), lock);
    }
    // Looked at again through the handle.
    const LockDecision opened = DecideOpenedLock(file.Get());
    if (opened.step != LockStep::Open) return Ended(opened, lock);
  }
  return Taken(std::move(file));
}

class Win32LockFiles final : public LockFiles {
 public:
  // The held directory holds every component of its path open without
  // sharing them for deletion (Win32HeldDirectory): none can be renamed or
  // replaced while the lock is taken by that path, so it names this very
  // directory.
  // Its path as the held directory keeps it, which SystemFileSystem made.
  LockTry TryLock(HeldDirectory& directory, const std::string& name) override {
    return TryLockFile(static_cast<Win32HeldDirectory&>(directory).Win32PathOf(name),
                       LockName{directory, name});
  }
};

}  // namespace

LockFiles& SystemLockFiles() {
  static Win32LockFiles locks;
  return locks;
}

}  // namespace halvex
