// A replaced file changes only its content: what the user set on the old
// file (POSIX mode, owner and group; Windows attributes) stays, and a file
// that did not exist gets what any new file gets. On Windows a target that
// someone holds open for a moment is replaced once they let go; the new
// file moves by the handle its writer holds, or by its name where it has
// none to show, with the same result.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/forwarding_file_system.h"
#include "core/line_writer.h"
#include "tests/support/test_files.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include "platform/win32/file_calls_win32.h"
#include "platform/win32/utf16_win32.h"
#else
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "tests/support/read_only.h"

#include <atomic>
#include <thread>
#endif

namespace halvex {
namespace {

using testing::ReadFileBytes;
using testing::ScratchDirectory;
using testing::WriteFileBytes;

Error WriteNewContent(const std::string& path) {
  return WriteTextFile(path, {"new"}, SystemFileSystem(), SystemFileEncoding(),
                       SystemRandomSource());
}

#ifndef _WIN32

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class Umask {
 public:
  explicit Umask(mode_t mask) : previous_(umask(mask)) {}
  ~Umask() { umask(previous_); }

 private:
  mode_t previous_;
};

// Old modes that the umask would narrow or that a new file never gets.
TEST(ReplacedFile, KeepsTheOldModeWhateverTheUmask) {
  const struct {
    mode_t old;
    mode_t mask;
  } cases[] = {{0600, 022}, {0640, 022}, {0604, 077}, {0666, 022}, {0660, 027}, {0700, 022}};
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.old) + ", umask " + std::to_string(c.mask));
    ScratchDirectory directory;
    const std::string path = directory / "Path.incl";
    WriteFileBytes(path, "old");
    ASSERT_EQ(chmod(path.c_str(), c.old), 0);
    const Umask mask(c.mask);
    ASSERT_FALSE(WriteNewContent(path));
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    EXPECT_EQ(ModeOf(path), c.old);
  }
}

TEST(ReplacedFile, NewFileGetsTheModeTheUmaskLeaves) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{027}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    ScratchDirectory directory;
    const std::string path = directory / "Path.incl";
    const Umask umask(mask);
    ASSERT_FALSE(WriteNewContent(path));
    EXPECT_EQ(ModeOf(path), 0666 & ~mask);
  }
}

// Only root may give a file to someone else, so only root can show it.
TEST(ReplacedFile, KeepsTheOldOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file another owner";
  constexpr uid_t nobody = 65534;
  constexpr gid_t nogroup = 65534;
  ScratchDirectory directory;
  const std::string path = directory / "halvex.sce";
  WriteFileBytes(path, "old");
  ASSERT_EQ(chown(path.c_str(), nobody, nogroup), 0);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_FALSE(WriteNewContent(path));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, nobody);
  EXPECT_EQ(info.st_gid, nogroup);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

std::string LinkOf(const std::string& path) {
  char to[4096];
  const ssize_t length = readlink(path.c_str(), to, sizeof to);
  return length < 0 ? std::string("(no link)") : std::string(to, static_cast<size_t>(length));
}

// A target that is a symbolic link stays one: the file it leads to, which
// the user shares (from another checkout, say), gets the new bytes.
TEST(ReplacedFile, LinkStaysAndTheFileItLeadsToGetsTheNewBytes) {
  const struct {
    const char* what;
    std::string link;   // relative to the toolbox directory, or absolute when it starts with "/"
    std::string final;  // the file that gets the bytes, relative to the shared directory
    bool exists;
  } cases[] = {
      {"relative link into another directory", "../shared/Path.incl", "Path.incl", true},
      {"absolute link", "/", "Path.incl", true},
      {"chain of two links", "../shared/second", "Path.incl", true},
      {"link to a file not yet there", "../shared/Path.incl", "Path.incl", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory work;
    const std::string toolbox = work / "toolbox";
    const std::string shared = work / "shared";
    testing::MakeDirectory(toolbox);
    testing::MakeDirectory(shared);
    const std::string final = shared + "/" + c.final;
    if (c.exists) WriteFileBytes(final, "old");
    const std::string link = c.link == "/" ? final : c.link;
    if (c.link == "../shared/second") {
      ASSERT_EQ(symlink("Path.incl", (shared + "/second").c_str()), 0);
    }
    const std::string path = toolbox + "/Path.incl";
    ASSERT_EQ(symlink(link.c_str(), path.c_str()), 0);

    ASSERT_FALSE(WriteNewContent(path));
    EXPECT_EQ(LinkOf(path), link);
    EXPECT_EQ(ReadFileBytes(final), "new\r\n");
    EXPECT_EQ(testing::DirectoryEntries(toolbox), std::vector<std::string>{"Path.incl"});
  }
}

// Extended attributes (where POSIX ACLs live too) stay as the mode does.
TEST(ReplacedFile, KeepsExtendedAttributes) {
  ScratchDirectory directory;
  const std::string path = directory / "halvex.sce";
  WriteFileBytes(path, "old");
  const struct {
    const char* name;
    std::string value;
  } attributes[] = {
      {"user.halvex.note", "kept"}, {"user.empty", ""}, {"user.bytes", {"\0\xFF", 2}}};
  for (const auto& a : attributes) {
    if (setxattr(path.c_str(), a.name, a.value.data(), a.value.size(), 0) != 0) {
      GTEST_SKIP() << "this file system takes no user extended attributes: "
                   << std::strerror(errno);
    }
  }
  ASSERT_FALSE(WriteNewContent(path));
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
  for (const auto& a : attributes) {
    char value[64];
    const ssize_t length = getxattr(path.c_str(), a.name, value, sizeof value);
    EXPECT_EQ(length < 0 ? std::string("(none)") : std::string(value, static_cast<size_t>(length)),
              a.value)
        << a.name;
  }
}

using testing::AclText;

bool SetAcl(const std::string& entries, const std::string& path) {
  return std::system(("setfacl -m '" + entries + "' '" + path + "' 2>/dev/null").c_str()) == 0;
}

// A real POSIX access list stays across the replacement, with the mode
// that its mask makes. On a file whose attribute list is too long to read
// at all (300 user attributes of 250-byte names: more than the kernel's
// 64 KiB for a list), the replacement still goes through and keeps the
// list and the mode, which are read by name; the user attributes are what
// it cannot keep.
TEST(ReplacedFile, KeepsThePosixAccessListAlsoWhenTheAttributeListIsTooLongToRead) {
  ScratchDirectory scratch;
  const std::string small = scratch / "tmpfs";
  testing::MakeDirectory(small);
  bool mounted = false;
  std::string notMounted;
  if (geteuid() != 0) {
    notMounted = "only root may mount a tmpfs for the attributes";
  } else if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=4m") != 0) {
    notMounted = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  } else {
    mounted = true;
  }
  const struct {
    const char* what;
    std::string directory;
    int userAttributes;
  } cases[] = {
      {"a list that can be read", scratch.Path(), 0},
      {"a list too long to read", small, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.userAttributes > 0 && !mounted) {
      std::printf("skipped %s: %s\n", c.what, notMounted.c_str());
      continue;
    }
    const std::string path = c.directory + "/Path.incl";
    WriteFileBytes(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    if (!SetAcl("u:4242:rw,g:4343:r,m::rw", path)) {
      GTEST_SKIP() << "setfacl could not set an access list here (is the acl package there?)";
    }
    for (int i = 0; i < c.userAttributes; ++i) {
      std::string name = "user." + std::to_string(i) + "_";
      name.resize(255, 'x');
      ASSERT_EQ(setxattr(path.c_str(), name.c_str(), "v", 1, 0), 0) << std::strerror(errno);
    }
    if (c.userAttributes > 0) {
      std::string names(1 << 17, '\0');
      ASSERT_LT(listxattr(path.c_str(), names.data(), names.size()), 0)
          << "the list fits after all";
      ASSERT_EQ(errno, E2BIG);
    }
    const std::string acl = AclText(path);
    const mode_t mode = ModeOf(path);
    ASSERT_EQ(mode, 0660u);  // the mask shows as the group bits

    ASSERT_FALSE(WriteNewContent(path));
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    EXPECT_EQ(AclText(path), acl);
    EXPECT_EQ(ModeOf(path), mode);
    std::remove(path.c_str());
  }
  if (mounted) umount2(small.c_str(), MNT_DETACH);
}

// An attribute of a namespace this user may not set (security.*, which
// needs a privilege, as trusted.* does) is not kept, and costs nothing
// else: the replacement goes through with the user's own attributes.
TEST(ReplacedFile, AttributeTheUserMayNotSetIsLeftOutAndFailsNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can put a security attribute on a file";
  ScratchDirectory directory;
  const std::string path = directory / "halvex.sce";
  WriteFileBytes(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  if (setxattr(path.c_str(), "security.halvex", "x", 1, 0) != 0 ||
      setxattr(path.c_str(), "user.halvex", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "this file system takes no such attributes: " << std::strerror(errno);
  }
  const auto error =
      testing::RunUnprivileged(directory.Path(), [&] { return WriteNewContent(path); });
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
  char value[16];
  const ssize_t length = getxattr(path.c_str(), "user.halvex", value, sizeof value);
  EXPECT_EQ(length < 0 ? std::string("(none)") : std::string(value, static_cast<size_t>(length)),
            "kept");
  EXPECT_LT(getxattr(path.c_str(), "security.halvex", value, sizeof value), 0);
}

// A file that had no access list of its own gets none from the
// directory's default list either: nobody named there gains what the old
// file did not give them.
TEST(ReplacedFile, FileWithoutAnAccessListGetsNoneFromTheDirectorysDefault) {
  ScratchDirectory directory;
  const std::string path = directory / "Path.incl";
  WriteFileBytes(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const std::string before = AclText(path);
  if (std::system(("setfacl -d -m 'u:4242:rw' '" + directory.Path() + "' 2>/dev/null").c_str()) !=
      0) {
    GTEST_SKIP() << "setfacl could not set a default list here (is the acl package there?)";
  }
  ASSERT_FALSE(WriteNewContent(path));
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
  EXPECT_EQ(AclText(path), before);
  EXPECT_EQ(ModeOf(path), 0640u);
}

// A new file in a directory with a default list is as any new file
// there: the list and the mode that a plain create gives (the umask plays
// no part), although it was made 0600 and given its mode afterwards.
TEST(ReplacedFile, NewFileInADirectoryWithADefaultListIsAsAnyNewFileThere) {
  // Written by its name in the directory, or through a link to the file
  // that goes through a link to the directory.
  for (const bool throughLinks : {false, true}) {
    SCOPED_TRACE(throughLinks ? "through a link to the directory" : "in the directory");
    ScratchDirectory scratch;
    const std::string directory = scratch / "shared";
    testing::MakeDirectory(directory);
    if (std::system(
            ("setfacl -d -m 'u:4242:rw,g::r,o::-' '" + directory + "' 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "setfacl could not set a default list here (is the acl package there?)";
    }
    const Umask mask(077);
    const int plain =
        open((directory + "/any new file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(plain, 0);
    close(plain);
    std::string path = directory + "/Path.incl";
    if (throughLinks) {
      ASSERT_EQ(symlink("shared", (scratch / "linked").c_str()), 0);
      ASSERT_EQ(symlink("linked/Path.incl", (scratch / "Path.incl").c_str()), 0);
      path = scratch / "Path.incl";
    }
    ASSERT_FALSE(WriteNewContent(path));
    const std::string written = directory + "/Path.incl";
    EXPECT_EQ(ReadFileBytes(written), "new\r\n");
    EXPECT_EQ(AclText(written), AclText(directory + "/any new file"));
    EXPECT_EQ(ModeOf(written), ModeOf(directory + "/any new file"));
    EXPECT_EQ(AclText(written), "user::rw-\nuser:4242:rw-\ngroup::r--\nmask::rw-\nother::---\n\n");
  }
}

constexpr unsigned Nobody = 65534;  // with its own group, nogroup
constexpr gid_t Secret = 4343;      // a group nobody is not in

// The temporary file while it is written, in a directory whose files go
// to its group and under a umask that gives that group write access
// (002, as with user-private groups): a member of the group, who may only
// read the old file, cannot open the new one for writing, and so cannot
// keep a descriptor that would write into the installed file.
TEST(ReplacedFile, TemporaryFileCannotBeOpenedForWritingWhileItIsWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can try it as a second user";
  // Tries each moment of the writing as the group member, who reports
  // what opening the temporary file for writing gave.
  class TriedWhileWritten final : public ForwardingFileSystem {
   public:
    TriedWhileWritten() : ForwardingFileSystem(SystemFileSystem()) {}
    Result<std::unique_ptr<WritableFile>> CreateNew(HeldDirectory& directory,
                                                    const std::string& name) override {
      Result<std::unique_ptr<WritableFile>> made = ForwardingFileSystem::CreateNew(directory, name);
      if (made.value) {
        made.value = std::make_unique<Tried>(std::move(made.value), directory.PathOf(name), *this);
      }
      return made;
    }
    void Try(const char* moment, const std::string& path) {
      tries += std::string(moment) + ": " + testing::InChildAs(Nobody, Nobody, [&] {
                 const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                 if (fd >= 0) close(fd);
                 return std::string(fd >= 0 ? "opened" : std::strerror(errno)) + "\n";
               });
    }
    std::string tries;

   private:
    class Tried final : public WritableFile {
     public:
      Tried(std::unique_ptr<WritableFile> file, std::string path, TriedWhileWritten& files)
          : file_(std::move(file)), path_(std::move(path)), files_(files) {}
      Error Write(std::string_view bytes) override {
        files_.Try("made", path_);
        return file_->Write(bytes);
      }
      Error Flush() override {
        files_.Try("written", path_);
        Error error = file_->Flush();
        files_.Try("flushed", path_);
        return error;
      }
      Error Close() override { return file_->Close(); }

     private:
      std::unique_ptr<WritableFile> file_;
      std::string path_;
      TriedWhileWritten& files_;
    };
  };
  const std::string refused = std::string(std::strerror(EACCES)) + "\n";
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "a file there before" : "a new file");
    ScratchDirectory directory;
    ASSERT_EQ(chown(directory.Path().c_str(), 0, Nobody), 0);
    ASSERT_EQ(chmod(directory.Path().c_str(), 02775), 0);
    const std::string path = directory / "halvex.sce";
    if (existing) {
      WriteFileBytes(path, "old");
      ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    }
    const Umask mask(002);
    TriedWhileWritten files;
    ASSERT_FALSE(WriteTextFile(path, {"new"}, files, SystemFileEncoding(), SystemRandomSource()));
    EXPECT_EQ(files.tries, "made: " + refused + "written: " + refused + "flushed: " + refused);
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    EXPECT_EQ(ModeOf(path), existing ? 0644u : 0664u);
  }
}

// A group that cannot be kept (the user who installs is not in it) passes
// nothing on: the file's new group, the user's own, gets no more than the
// old file gave everyone else, as bits or as the list's entry for the
// owning group; a group that can be kept keeps all it had.
TEST(ReplacedFile, GroupThatCannotBeKeptPassesOnNoneOfItsRights) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can try it as a second user";
  const struct {
    const char* what;
    gid_t group;
    mode_t mode;
    std::string acl;  // setfacl -m entries, or none
    mode_t kept;
    gid_t keptGroup;
    std::string keptAcl;  // what getfacl shows at the end
  } cases[] = {
      {"the old group's read and write", Secret, 0660, "", 0600, Nobody,
       "user::rw-\ngroup::---\nother::---\n\n"},
      {"the old group's write, everyone's read", Secret, 0664, "", 0644, Nobody,
       "user::rw-\ngroup::r--\nother::r--\n\n"},
      {"the owning group's entry in a list", Secret, 0640, "u:4242:rw,g::rw,m::rw", 0660, Nobody,
       "user::rw-\nuser:4242:rw-\ngroup::---\nmask::rw-\nother::---\n\n"},
      {"a group that is kept", Nobody, 0660, "", 0660, Nobody,
       "user::rw-\ngroup::rw-\nother::---\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory directory;
    const std::string path = directory / "halvex.sce";
    WriteFileBytes(path, "old");
    ASSERT_EQ(chown(path.c_str(), Nobody, c.group), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    if (!c.acl.empty() && !SetAcl(c.acl, path)) {
      GTEST_SKIP() << "setfacl could not set an access list here (is the acl package there?)";
    }
    const auto error =
        testing::RunUnprivileged(directory.Path(), [&] { return WriteNewContent(path); });
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, c.keptGroup);
    EXPECT_EQ(info.st_mode & 07777, c.kept);
    EXPECT_EQ(AclText(path), c.keptAcl);
  }
}

#else

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(ToUtf16(path).c_str()); }

// The system's file system with files that show no handle of their own,
// as a file that adds to another and does not pass its handle on: the
// replacement then finds the handle its writer holds by the file's name.
class FilesWithoutHandles final : public ForwardingFileSystem {
 public:
  FilesWithoutHandles() : ForwardingFileSystem(SystemFileSystem()) {}

  Result<std::unique_ptr<WritableFile>> CreateNew(HeldDirectory& directory,
                                                  const std::string& name) override {
    Result<std::unique_ptr<WritableFile>> made = ForwardingFileSystem::CreateNew(directory, name);
    if (made.value) made.value = std::make_unique<HandleHidden>(std::move(made.value));
    return made;
  }

 private:
  class HandleHidden final : public WritableFile {
   public:
    explicit HandleHidden(std::unique_ptr<WritableFile> file) : file_(std::move(file)) {}
    Error Write(std::string_view bytes) override { return file_->Write(bytes); }
    Error Flush() override { return file_->Flush(); }
    Error Close() override { return file_->Close(); }

   private:
    std::unique_ptr<WritableFile> file_;
  };
};

// What the system's calls were asked, as the stand-ins below see them.
struct SeenCall {
  std::string call;
  std::wstring name;  // the path named, or "" for a call on a handle
  DWORD access = 0;
  DWORD sharing = 0;
  DWORD flags = 0;  // of CreateFileW; the information class of SetFileInformationByHandle
  std::vector<BYTE> list;  // the security descriptor set
};

// What only a real Windows refuses, refused here: the right to delete a
// temporary file (an inherited OWNER RIGHTS entry), the rename by a handle
// (which Windows refuses a handle without that right; Wine does not), the
// right to change a temporary file's list (a share with Change). And the
// old file's list as read by name, where a test gives one Wine cannot
// keep (a deny entry).
struct StandInRules {
  bool refuseDeleteOfTemporary = false;
  bool refuseWriteDacOfTemporary = false;
  bool refuseRenameByHandle = false;
  std::vector<BYTE> oldList;  // empty: the file's own
};

StandInRules standInRules;
std::vector<SeenCall> seenCalls;
FileCalls realCalls = SystemFileCalls();

bool IsTemporaryName(const wchar_t* name) {
  const std::wstring text(name);
  return text.size() > 4 && text.compare(text.size() - 4, 4, L".tmp") == 0;
}

HANDLE WINAPI CreateFileStandIn(LPCWSTR name, DWORD access, DWORD sharing,
                                LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                HANDLE model) {
  seenCalls.push_back({"CreateFileW", name, access, sharing, flags, {}});
  if (IsTemporaryName(name) && disposition == CREATE_NEW &&
      (((access & DELETE) && standInRules.refuseDeleteOfTemporary) ||
       ((access & WRITE_DAC) && standInRules.refuseWriteDacOfTemporary))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return realCalls.createFile(name, access, sharing, security, disposition, flags, model);
}

BOOL WINAPI SetFileInformationStandIn(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID data,
                                      DWORD size) {
  seenCalls.push_back({"SetFileInformationByHandle", L"", 0, 0, static_cast<DWORD>(kind), {}});
  if (kind == FileRenameInfo && standInRules.refuseRenameByHandle) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return realCalls.setFileInformation(file, kind, data, size);
}

BOOL WINAPI GetNamedSecurityStandIn(LPCWSTR name, SECURITY_INFORMATION what,
                                    PSECURITY_DESCRIPTOR descriptor, DWORD size, LPDWORD needed) {
  seenCalls.push_back({"GetFileSecurityW", name, 0, 0, 0, {}});
  const std::vector<BYTE>& list = standInRules.oldList;
  if (list.empty() || IsTemporaryName(name)) {
    return realCalls.getNamedSecurity(name, what, descriptor, size, needed);
  }
  *needed = static_cast<DWORD>(list.size());
  if (size < list.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(descriptor, list.data(), list.size());
  return TRUE;
}

BOOL WINAPI SetSecurityStandIn(HANDLE file, SECURITY_INFORMATION what,
                               PSECURITY_DESCRIPTOR descriptor) {
  const auto* bytes = static_cast<const BYTE*>(descriptor);
  seenCalls.push_back({"SetKernelObjectSecurity", L"", 0, 0, 0,
                       {bytes, bytes + GetSecurityDescriptorLength(descriptor)}});
  return realCalls.setSecurity(file, what, descriptor);
}

BOOL WINAPI MoveFileStandIn(LPCWSTR from, LPCWSTR to, DWORD flags) {
  seenCalls.push_back({"MoveFileExW", from, 0, 0, flags, {}});
  return realCalls.moveFile(from, to, flags);
}

BOOL WINAPI DeleteFileStandIn(LPCWSTR name) {
  seenCalls.push_back({"DeleteFileW", name, 0, 0, 0, {}});
  return realCalls.deleteFile(name);
}

// The stand-ins in the system's place for as long as it lives, with
// `rules`; what they saw is in seenCalls.
class CallsStoodIn {
 public:
  explicit CallsStoodIn(StandInRules rules) {
    standInRules = std::move(rules);
    seenCalls.clear();
    FileCalls& calls = SystemFileCalls();
    calls.createFile = CreateFileStandIn;
    calls.setFileInformation = SetFileInformationStandIn;
    calls.getNamedSecurity = GetNamedSecurityStandIn;
    calls.setSecurity = SetSecurityStandIn;
    calls.moveFile = MoveFileStandIn;
    calls.deleteFile = DeleteFileStandIn;
  }
  ~CallsStoodIn() {
    SystemFileCalls() = realCalls;
    standInRules = {};
  }
  CallsStoodIn(const CallsStoodIn&) = delete;
  CallsStoodIn& operator=(const CallsStoodIn&) = delete;
};

// The system's file system where the temporary file's handle may not
// delete it, as under an inherited OWNER RIGHTS entry: the file is made
// without that right, shared for deletion, and moved by its name.
class FilesMovedByName final : public ForwardingFileSystem {
 public:
  FilesMovedByName() : ForwardingFileSystem(SystemFileSystem()) {}
  Result<std::unique_ptr<WritableFile>> CreateNew(HeldDirectory& directory,
                                                  const std::string& name) override {
    const CallsStoodIn standIn(Rules());
    return ForwardingFileSystem::CreateNew(directory, name);
  }
  Error Replace(WritableFile& file, HeldDirectory& directory, const std::string& from,
                const std::string& to) override {
    const CallsStoodIn standIn(Rules());
    return ForwardingFileSystem::Replace(file, directory, from, to);
  }
  void Remove(HeldDirectory& directory, const std::string& name) override {
    const CallsStoodIn standIn(Rules());
    ForwardingFileSystem::Remove(directory, name);
  }

 private:
  static StandInRules Rules() {
    StandInRules rules;
    rules.refuseDeleteOfTemporary = true;
    rules.refuseRenameByHandle = true;
    return rules;
  }
};

// Each test below runs with all three.
struct Replacer {
  const char* name;
  FileSystem& files;
};

std::vector<Replacer> BothReplacers() {
  static FilesWithoutHandles withoutHandles;
  static FilesMovedByName movedByName;
  return {{"by the writer's handle", SystemFileSystem()},
          {"by the handle found by name", withoutHandles},
          {"by name, where the handle may not delete", movedByName}};
}

Error WriteNewContent(const std::string& path, FileSystem& files) {
  return WriteTextFile(path, {"new"}, files, SystemFileEncoding(), SystemRandomSource());
}

// Wine keeps DOS attributes only where the file system stores extended
// attributes (user.DOSATTRIB); without them every case below would pass
// for nothing.
TEST(ReplacedFile, KeepsTheOldAttributes) {
  const DWORD cases[] = {
      FILE_ATTRIBUTE_HIDDEN,
      FILE_ATTRIBUTE_SYSTEM,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED,
      FILE_ATTRIBUTE_NORMAL,  // not even archive, which a new file gets
  };
  for (const Replacer& replacer : BothReplacers())
    for (const DWORD set : cases) {
      SCOPED_TRACE(std::string(replacer.name) + ", attributes " + std::to_string(set));
      ScratchDirectory directory;
      const std::string path = directory / "Path.incl";
      WriteFileBytes(path, "old");
      ASSERT_TRUE(SetFileAttributesW(ToUtf16(path).c_str(), set));
      // What this file system keeps of them (Wine drops not-content-indexed).
      const DWORD kept = AttributesOf(path);
      if ((set & FILE_ATTRIBUTE_HIDDEN) && !(kept & FILE_ATTRIBUTE_HIDDEN)) {
        GTEST_SKIP() << "this file system keeps no DOS attributes";
      }
      const Error error = WriteNewContent(path, replacer.files);
      ASSERT_FALSE(error) << error.Message();
      EXPECT_EQ(ReadFileBytes(path), "new\r\n");
      EXPECT_EQ(AttributesOf(path), kept);
    }
}

TEST(ReplacedFile, NewFileGetsTheAttributesOfAnyNewFile) {
  ScratchDirectory directory;
  WriteFileBytes(directory / "any new file", "");
  ASSERT_FALSE(WriteNewContent(directory / "Path.incl"));
  EXPECT_EQ(AttributesOf(directory / "Path.incl"), AttributesOf(directory / "any new file"));
}

std::string DaclOf(const std::string& path) {
  DWORD needed = 0;
  GetFileSecurityW(ToUtf16(path).c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  std::vector<BYTE> descriptor(needed);
  if (needed == 0 || !GetFileSecurityW(ToUtf16(path).c_str(), DACL_SECURITY_INFORMATION,
                                       descriptor.data(), needed, &needed)) {
    return "(none)";
  }
  wchar_t* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    return "(unreadable)";
  }
  const std::string dacl = FromUtf16(text);
  LocalFree(text);
  return dacl;
}

// The old file's access control list and its alternate data streams stay,
// where the file system keeps them at all.
TEST(ReplacedFile, KeepsTheOldAccessControlListAndStreams) {
  for (const Replacer& replacer : BothReplacers()) {
    SCOPED_TRACE(replacer.name);
    ScratchDirectory directory;
    const std::string path = directory / "Path.incl";
    WriteFileBytes(path, "old");
    // Protected, so that nothing of the directory's is inherited: the user's
    // own choice, which a new file never gets.
    const wchar_t* const Dacl = L"D:P(A;;FA;;;WD)(A;;FR;;;BU)";
    PSECURITY_DESCRIPTOR set = nullptr;
    ASSERT_TRUE(
        ConvertStringSecurityDescriptorToSecurityDescriptorW(Dacl, SDDL_REVISION_1, &set, nullptr));
    const bool daclSet = SetFileSecurityW(ToUtf16(path).c_str(), DACL_SECURITY_INFORMATION, set);
    LocalFree(set);
    const std::string dacl = DaclOf(path);
    const std::string stream = path + ":Zone.Identifier";
    const HANDLE streamFile = CreateFileW(ToUtf16(stream).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (streamFile != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(streamFile, "ZoneId=3", 8, &written, nullptr);
      CloseHandle(streamFile);
    }
    // Wine has no streams: it makes a file of that name beside the old one.
    WIN32_FIND_STREAM_DATA found{};
    const HANDLE streams =
        FindFirstStreamW(ToUtf16(path).c_str(), FindStreamInfoStandard, &found, 0);
    bool hasStream = false;
    if (streams != INVALID_HANDLE_VALUE) {
      do {
        hasStream = hasStream || std::wstring(found.cStreamName) == L":Zone.Identifier:$DATA";
      } while (FindNextStreamW(streams, &found));
      FindClose(streams);
    }
    if (!hasStream) DeleteFileW(ToUtf16(stream).c_str());
    // Wine 8 keeps no list of its own either: it shows one made from the
    // Unix mode bits, which the replaced file must show alike.
    if (!daclSet || dacl != FromUtf16(Dacl)) {
      std::printf("this file system keeps no access control list of a file's own; it shows %s\n",
                  dacl.c_str());
    }

    ASSERT_FALSE(WriteNewContent(path, replacer.files));
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    EXPECT_EQ(DaclOf(path), dacl);
    if (hasStream) {
      EXPECT_EQ(ReadFileBytes(stream), "ZoneId=3");
    }
    EXPECT_EQ(testing::DirectoryEntries(directory.Path()), std::vector<std::string>{"Path.incl"});
  }
}

// An old file with something of its own to keep: hidden, with a list
// of its own (which Wine keeps as mode bits).
void MakeOldFile(const std::string& path) {
  WriteFileBytes(path, "old");
  SetFileAttributesW(ToUtf16(path).c_str(), FILE_ATTRIBUTE_HIDDEN);
  PSECURITY_DESCRIPTOR set = nullptr;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)(A;;FR;;;BU)",
                                                           SDDL_REVISION_1, &set, nullptr)) {
    SetFileSecurityW(ToUtf16(path).c_str(), DACL_SECURITY_INFORMATION, set);
    LocalFree(set);
  }
}

// Once the temporary file is open, it is worked on through its handle:
// no call names it again but the move by name where the handle may not
// move it. It is made as the name itself (never through a link at it),
// written through, and shared for deletion only where its handle may not
// delete it; where a right asked for is refused, it is made without.
TEST(ReplacedFile, TemporaryFileIsMadeHeldAndNeverNamedOnceOpen) {
  const struct {
    const char* what;
    StandInRules rules;
    bool mayDelete;  // the handle the file was made with
    bool byName;     // moved by its name
  } rows[] = {
      {"every right granted", {}, true, false},
      {"the right to delete it refused", {true, false, false, {}}, false, false},
      {"that, and the rename by a handle without it refused", {true, false, true, {}}, false,
       true},
      {"the right to change its list refused", {false, true, false, {}}, true, false},
      {"both rights refused", {true, true, true, {}}, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchDirectory directory;
    const std::string path = directory / "Path.incl";
    MakeOldFile(path);
    std::vector<SeenCall> calls;
    {
      const CallsStoodIn standIn(row.rules);
      const Error error = WriteNewContent(path, SystemFileSystem());
      calls = seenCalls;
      ASSERT_FALSE(error) << error.Message();
    }
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    EXPECT_EQ(testing::DirectoryEntries(directory.Path()), std::vector<std::string>{"Path.incl"});

    // What named the temporary file, in order.
    std::vector<const SeenCall*> named;
    for (const SeenCall& call : calls) {
      if (IsTemporaryName(call.name.c_str())) named.push_back(&call);
    }
    std::size_t creates = 0;
    while (creates < named.size() && named[creates]->call == "CreateFileW") ++creates;
    ASSERT_GT(creates, 0u);
    for (std::size_t i = 0; i < creates; ++i) {
      const SeenCall& create = *named[i];
      EXPECT_EQ(create.flags & (FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT),
                DWORD{FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT})
          << "ask " << i;
      EXPECT_EQ((create.sharing & FILE_SHARE_DELETE) != 0, (create.access & DELETE) == 0)
          << "ask " << i;
      EXPECT_EQ(create.sharing & FILE_SHARE_WRITE, 0u) << "ask " << i;
    }
    EXPECT_EQ((named[creates - 1]->access & DELETE) != 0, row.mayDelete);
    std::vector<std::string> after;
    for (std::size_t i = creates; i < named.size(); ++i) after.push_back(named[i]->call);
    EXPECT_EQ(after, row.byName ? std::vector<std::string>{"MoveFileExW"}
                                : std::vector<std::string>{});
  }
}

// A sweep opens a leftover sharing nothing, so that any live writer's
// handle refuses it, also one that shares deletion (made without the right
// to delete): that file stays, and its writer's move goes through.
TEST(ReplacedFile, SweepSharesNothingAndLeavesALiveWritersFile) {
  ScratchDirectory directory;
  const std::string path = directory / "Path.incl";
  WriteFileBytes(path, "old");
  WriteFileBytes(directory / "Path.incl.~0123ABCD.tmp", "half");
  Result<std::unique_ptr<HeldDirectory>> held = SystemFileSystem().OpenDirectory(directory.Path());
  ASSERT_FALSE(held.error);
  {
    const CallsStoodIn standIn({});
    SystemFileSystem().RemoveLeftover(*held.value, "Path.incl.~0123ABCD.tmp");
    ASSERT_EQ(seenCalls.size(), 1u);
    EXPECT_EQ(seenCalls[0].call, "CreateFileW");
    EXPECT_EQ(seenCalls[0].sharing, 0u);
    EXPECT_NE(seenCalls[0].access & DELETE, 0u);
  }
  EXPECT_EQ(testing::DirectoryEntries(directory.Path()), std::vector<std::string>{"Path.incl"});

  FilesMovedByName movedByName;
  LineWriter writer(movedByName, SystemFileEncoding(), SystemRandomSource());
  ASSERT_FALSE(writer.Open(path));
  ASSERT_FALSE(writer.WriteLine("new"));
  std::vector<std::string> names = testing::DirectoryEntries(directory.Path());
  ASSERT_EQ(names.size(), 2u);
  const std::string live = names[0] == "Path.incl" ? names[1] : names[0];
  SystemFileSystem().RemoveLeftover(*held.value, live);
  EXPECT_EQ(testing::DirectoryEntries(directory.Path()), names);
  ASSERT_FALSE(writer.Close());
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
  EXPECT_EQ(testing::DirectoryEntries(directory.Path()), std::vector<std::string>{"Path.incl"});
}

std::vector<BYTE> DescriptorOf(const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR made = nullptr;
  EXPECT_TRUE(
      ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &made, nullptr));
  const auto* bytes = static_cast<const BYTE*>(made);
  std::vector<BYTE> descriptor(bytes, bytes + GetSecurityDescriptorLength(made));
  LocalFree(made);
  return descriptor;
}

std::string SddlOf(const std::vector<BYTE>& descriptor) {
  wchar_t* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
          const_cast<BYTE*>(descriptor.data()), SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
          &text, nullptr)) {
    return "(unreadable)";
  }
  const std::string sddl = FromUtf16(text);
  LocalFree(text);
  return sddl;
}

// An old list that denies someone the right to delete the file (a
// colleague here; Wine keeps no such entry, so the old list is the
// stand-in's): where the writer's handle may delete, the list is set
// whole before the move by the handle, which needs no right the list
// takes away. Where it may not, the file is moved by name, which needs
// that right: the deny of it is left out until the file is in place, and
// then set through the handle, so that the move and a clean-up never
// meet it.
TEST(ReplacedFile, OldListsDenyOfDeletionWaitsForTheMoveByName) {
  const std::vector<BYTE> old = DescriptorOf(L"D:P(D;;SDWD;;;S-1-5-21-1-2-3-1002)(A;;FA;;;WD)");
  const std::string whole = SddlOf(old);
  const std::string withoutDeletion = SddlOf(DescriptorOf(L"D:P(D;;WD;;;S-1-5-21-1-2-3-1002)(A;;FA;;;WD)"));
  const struct {
    const char* what;
    bool refuseDelete;
    std::vector<std::string> steps;
  } rows[] = {
      {"the handle may delete", false, {"list " + whole, "rename by handle"}},
      {"the handle may not", true,
       {"list " + withoutDeletion, "rename by handle", "move by name", "list " + whole}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchDirectory directory;
    const std::string path = directory / "Path.incl";
    WriteFileBytes(path, "old");
    StandInRules rules;
    rules.refuseDeleteOfTemporary = row.refuseDelete;
    rules.refuseRenameByHandle = row.refuseDelete;
    rules.oldList = old;
    std::vector<std::string> steps;
    {
      const CallsStoodIn standIn(rules);
      const Error error = WriteNewContent(path, SystemFileSystem());
      for (const SeenCall& call : seenCalls) {
        if (call.call == "SetKernelObjectSecurity") steps.push_back("list " + SddlOf(call.list));
        if (call.call == "SetFileInformationByHandle" && call.flags == FileRenameInfo) {
          steps.push_back("rename by handle");
        }
        if (call.call == "MoveFileExW") steps.push_back("move by name");
      }
      ASSERT_FALSE(error) << error.Message();
    }
    EXPECT_EQ(steps, row.steps);
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    EXPECT_EQ(testing::DirectoryEntries(directory.Path()), std::vector<std::string>{"Path.incl"});
  }
}

// Someone else's handle on the target, as a virus scanner or an indexer
// keeps one for a moment: with read and write sharing but no delete
// sharing, which is what stops a move over it.
HANDLE HoldOpen(const std::string& path) {
  return CreateFileW(ToUtf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD WINAPI CloseSoon(void* handle) {
  Sleep(200);
  CloseHandle(static_cast<HANDLE>(handle));
  return 0;
}

TEST(ReplacedFile, TargetHeldForAMomentIsReplacedOnceLetGo) {
  for (const Replacer& replacer : BothReplacers()) {
    SCOPED_TRACE(replacer.name);
    ScratchDirectory directory;
    const std::string path = directory / "Path.incl";
    WriteFileBytes(path, "old");
    LineWriter writer(replacer.files, SystemFileEncoding(), SystemRandomSource());
    ASSERT_FALSE(writer.Open(path));
    ASSERT_FALSE(writer.WriteLine("new"));
    const HANDLE held = HoldOpen(path);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const HANDLE closer = CreateThread(nullptr, 0, CloseSoon, held, 0, nullptr);
    ASSERT_NE(closer, nullptr);
    EXPECT_FALSE(writer.Close());
    WaitForSingleObject(closer, INFINITE);
    CloseHandle(closer);
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    EXPECT_EQ(testing::DirectoryEntries(directory.Path()), std::vector<std::string>{"Path.incl"});
  }
}

// Held for good, the target counts as refused after the short wait, and
// keeps its old content.
TEST(ReplacedFile, TargetHeldThroughoutFailsAndKeepsItsContent) {
  for (const Replacer& replacer : BothReplacers()) {
    SCOPED_TRACE(replacer.name);
    ScratchDirectory directory;
    const std::string path = directory / "Path.incl";
    WriteFileBytes(path, "old");
    const HANDLE held = HoldOpen(path);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Error error = WriteNewContent(path, replacer.files);
    ASSERT_TRUE(error) << "a held target was replaced";
    EXPECT_TRUE(error.Number() == ERROR_ACCESS_DENIED || error.Number() == ERROR_SHARING_VIOLATION)
        << error.Message();
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(testing::DirectoryEntries(directory.Path()), std::vector<std::string>{"Path.incl"});
  }
}

#endif

// Another program that reads the target while it is replaced again and
// again sees its old bytes or its new ones, whole: never no file, an
// empty one or part of one. (A replacement that empties the target and
// copies the new bytes in shows here.)
class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}

  // Reads the file, and counts what it saw that was neither of `contents`.
  void Run(const std::string* contents) {
    while (!stop_) {
      const std::string seen = ReadSharing();
      ++reads_;
      if (seen != contents[0] && seen != contents[1]) {
        ++wrong_;
        if (firstWrong_.empty()) firstWrong_ = std::to_string(seen.size()) + " bytes";
      }
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<int> reads_{0};
  std::atomic<int> wrong_{0};
  std::string firstWrong_;

 private:
  // Open as a reader that lets others replace the file meanwhile would.
  std::string ReadSharing() const {
    std::string bytes;
    char buffer[65536];
#ifdef _WIN32
    const HANDLE file = CreateFileW(ToUtf16(path_).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(none)";
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
      bytes.append(buffer, read);
    }
    CloseHandle(file);
#else
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "(none)";
    ssize_t read = 0;
    while ((read = ::read(fd, buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<size_t>(read));
    }
    close(fd);
#endif
    return bytes;
  }

  std::string path_;
};

#ifdef _WIN32
DWORD WINAPI RunReader(void* argument) {
  auto* job = static_cast<std::pair<Reader*, const std::string*>*>(argument);
  job->first->Run(job->second);
  return 0;
}
#endif

TEST(ReplacedFile, ReaderMeanwhileSeesTheOldBytesOrTheNewNeverAnythingElse) {
  ScratchDirectory directory;
  const std::string path = directory / "Path.incl";
  // Large, so that a replacement in more than one step is long enough to
  // be seen.
  constexpr int LineCount = 20000;
  const std::string line[] = {std::string(100, 'a'), std::string(100, 'b')};
  FileLines lines[] = {FileLines(LineCount), FileLines(LineCount)};
  std::string contents[2];
  for (int i = 0; i < 2; ++i) {
    for (int n = 0; n < LineCount; ++n) {
      lines[i].Add(line[i]);
      contents[i] += line[i] + "\r\n";
    }
  }
  ASSERT_FALSE(WriteTextFile(path, lines[0], SystemFileSystem(), SystemFileEncoding(),
                             SystemRandomSource()));
  Reader reader(path);
#ifdef _WIN32
  std::pair<Reader*, const std::string*> job{&reader, contents};
  const HANDLE thread = CreateThread(nullptr, 0, RunReader, &job, 0, nullptr);
  ASSERT_NE(thread, nullptr);
#else
  std::thread thread([&] { reader.Run(contents); });
#endif
  constexpr int Replacements = 40;
  for (int i = 1; i <= Replacements; ++i) {
    ASSERT_FALSE(WriteTextFile(path, lines[i % 2], SystemFileSystem(), SystemFileEncoding(),
                               SystemRandomSource()));
  }
  reader.stop_ = true;
#ifdef _WIN32
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
#else
  thread.join();
#endif
  EXPECT_GT(reader.reads_, 0);
  EXPECT_EQ(reader.wrong_, 0) << "first seen: " << reader.firstWrong_;
  EXPECT_EQ(ReadFileBytes(path), contents[Replacements % 2]);
}

}  // namespace
}  // namespace halvex
