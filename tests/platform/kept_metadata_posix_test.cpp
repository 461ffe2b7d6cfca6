// The written temporary file taking what the old file had, watched after
// each call that gives it something: at no moment may the owning group,
// a user the old list names, or anyone else do more with it than the old
// file let them; and where the old list cannot be set, the mode is
// narrowed so that nobody gains what the list held back.
#include "platform/posix/held_directory_posix.h"
#include "platform/posix/kept_metadata_posix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/descriptor_posix.h"
#include "platform/platform.h"
#include "platform/posix/posix_acl.h"
#include "tests/support/test_files.h"

namespace halvex {
namespace {

using testing::ReadFileBytes;
using testing::ScratchDirectory;
using testing::WriteFileBytes;

constexpr unsigned NamedUser = 4242;

// What the owning group, the named user and everyone else may do with a
// file, as the kernel decides it from its mode and access ACL.
struct Rights {
  unsigned group = 0, named = 0, others = 0;
  bool operator==(const Rights& o) const {
    return group == o.group && named == o.named && others == o.others;
  }
  bool Within(const Rights& o) const {
    return (group & ~o.group) == 0 && (named & ~o.named) == 0 && (others & ~o.others) == 0;
  }
};

std::string Shown(const Rights& r) {
  return "group " + std::to_string(r.group) + ", user " + std::to_string(NamedUser) + " " +
         std::to_string(r.named) + ", others " + std::to_string(r.others);
}

unsigned Field(const std::string& acl, std::size_t at, std::size_t size) {
  unsigned value = 0;
  for (std::size_t i = size; i-- > 0;)
    value = (value << 8) | static_cast<unsigned char>(acl[at + i]);
  return value;
}

Rights RightsOf(int fd) {
  struct stat info {};
  EXPECT_EQ(fstat(fd, &info), 0);
  Rights rights{(info.st_mode >> 3) & 7u, info.st_mode & 7u, info.st_mode & 7u};
  char buffer[512];
  const ssize_t size = fgetxattr(fd, AccessAclAttribute, buffer, sizeof buffer);
  if (size < 0) return rights;  // no list: the mode says it all
  const std::string acl(buffer, static_cast<std::size_t>(size));
  unsigned groupEntry = 0, mask = 7, namedEntry = 8;
  for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
    const unsigned tag = Field(acl, at, 2), permissions = Field(acl, at + 2, 2) & 7;
    if (tag == 0x04) groupEntry = permissions;
    if (tag == 0x10) mask = permissions;
    if (tag == 0x02 && Field(acl, at + 4, 4) == NamedUser) namedEntry = permissions;
  }
  rights.group = groupEntry & mask;
  if (namedEntry != 8) rights.named = namedEntry & mask;
  return rights;
}

Rights RightsOf(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  const Rights rights = RightsOf(fd);
  close(fd);
  return rights;
}

// The watch the calls below report to: the most the old file gave, and
// every moment at which the temporary file gave more.
struct Watch {
  Rights most;
  bool failAclSet = false;
  std::vector<std::string> wider;
  int calls = 0;

  void After(const char* call, int fd) {
    ++calls;
    const Rights now = RightsOf(fd);
    if (!now.Within(most)) wider.push_back(std::string("after ") + call + ": " + Shown(now));
  }
};
Watch* watch = nullptr;

int ChangeOwner(int fd, uid_t owner, gid_t group) {
  const int result = fchown(fd, owner, group);
  watch->After("fchown", fd);
  return result;
}
int ChangeMode(int fd, mode_t mode) {
  const int result = fchmod(fd, mode);
  watch->After("fchmod", fd);
  return result;
}
int SetAttribute(int fd, const char* name, const void* value, size_t size, int flags) {
  if (watch->failAclSet && std::strcmp(name, AccessAclAttribute) == 0) {
    errno = ENOTSUP;
    return -1;
  }
  const int result = fsetxattr(fd, name, value, size, flags);
  watch->After("fsetxattr", fd);
  return result;
}
int RemoveAttribute(int fd, const char* name) {
  const int result = fremovexattr(fd, name);
  watch->After("fremovexattr", fd);
  return result;
}

bool SetFacl(const std::string& options, const std::string& path) {
  return std::system(("setfacl " + options + " '" + path + "' 2>/dev/null").c_str()) == 0;
}

TEST(KeptMetadata, NobodyGainsAtAnyMomentAndAListThatCannotBeSetNarrowsTheMode) {
  const struct {
    const char* what;
    mode_t mode;
    std::string acl;       // setfacl -m entries for the old file, or none
    std::string defaults;  // the directory's default list, or none
    bool failAclSet;
    Rights kept;  // what the new file gives, at the end
  } cases[] = {
      // Were the mode set first, the owning group would hold the mask's
      // rw until the list came.
      {"a list whose mask is wider than the owning group",
       0640,
       "u:4242:rw,g::r,m::rw",
       "",
       false,
       {4, 6, 0}},
      // The file is born with the directory's list, its mask cut to
      // nothing: the mode set before that list is gone would make the
      // mask r, and the named user would read it.
      {"no list, a directory default naming a user", 0640, "", "u:4242:rw,g::rw", false, {4, 0, 0}},
      // The group bits become the owning group's own entry: the mask's rw
      // would be what the list held back.
      {"a list that can be read but not set", 0640, "u:4242:rw,g::r,m::rw", "", true, {4, 0, 0}},
      {"a list that cannot be set, nothing for the owning group",
       0604,
       "g:4343:rw,g::-,m::rw",
       "",
       true,
       {0, 4, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory directory;
    const std::string target = directory / "Path.incl";
    const std::string temporary = directory / "Path.incl.~0000BEEF.tmp";
    WriteFileBytes(target, "old");
    const UniqueDescriptor held(open(directory.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(held);
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    if ((!c.acl.empty() && !SetFacl("-m '" + c.acl + "'", target)) ||
        (!c.defaults.empty() && !SetFacl("-d -m '" + c.defaults + "'", directory.Path()))) {
      GTEST_SKIP() << "setfacl could not set a list here (is the acl package there?)";
    }
    Watch seen;
    seen.most = RightsOf(target);
    seen.failAclSet = c.failAclSet;
    Result<std::unique_ptr<HeldDirectory>> way = SystemFileSystem().OpenDirectory(directory.Path());
    ASSERT_FALSE(way.error) << way.error.Message();
    Result<std::unique_ptr<WritableFile>> made =
        SystemFileSystem().CreateNew(*way.value, "Path.incl.~0000BEEF.tmp");
    ASSERT_TRUE(made.value) << made.error.Message();
    ASSERT_FALSE(made.value->Write("new"));
    ASSERT_FALSE(made.value->Flush());
    const int written = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    seen.After("the write", written);
    close(written);

    watch = &seen;
    MetadataCalls calls;
    calls.changeOwner = ChangeOwner;
    calls.changeMode = ChangeMode;
    calls.setAttribute = SetAttribute;
    calls.removeAttribute = RemoveAttribute;
    const Error error =
        ReplaceKeepingMetadata(held.Get(), HeldDirectoryPath(held.Get(), directory.Path()),
                               static_cast<int>(made.value->SystemHandle()),
                               "Path.incl.~0000BEEF.tmp", "Path.incl", target, calls);
    watch = nullptr;
    ASSERT_FALSE(made.value->Close());

    ASSERT_FALSE(error) << error.Message();
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_GT(seen.calls, 2);
    EXPECT_EQ(seen.wider, std::vector<std::string>{});
    const Rights kept = RightsOf(target);
    EXPECT_TRUE(kept == c.kept) << Shown(kept);
  }
}

}  // namespace
}  // namespace halvex
