#include "platform/posix/followed_links_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/account_name_posix.h"
#include "platform/posix/held_directory_posix.h"

namespace halvex {

namespace {

// As the kernel counts, before it says ELOOP.
constexpr int MostLinks = 40;

// A directory on the way, opened without reading it (a directory the user
// may only pass through, as many a home directory is, opens too) and never
// through a link at its name.
#ifdef O_PATH
constexpr int WayFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int WayFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

// A link is followed only when it belongs to this user or to root. Anyone
// else who may write the directory that holds it could have put it there,
// aimed at a file of this user's (or, for root, at any file): its owner
// too, whom the kernel's rule for shared directories trusts, since a
// colleague's directory is no safer a place for the user's bytes.
bool MayFollow(const struct stat& link) { return link.st_uid == geteuid() || link.st_uid == 0; }

void RefuseOwner(UnfollowedLink& stop, std::string link, const struct stat& info) {
  stop.reason = UnfollowedLink::Reason::OtherOwner;
  stop.link = std::move(link);
  stop.ownerName = AccountName(info.st_uid);
  stop.ownerId = std::to_string(info.st_uid);
}

// What is at `name` in `at`, and where it leads if it is a link, read from
// that one link (opened itself where the system can), so that the link
// whose owner is judged is the one followed. Returns true, or false with
// errno set.
bool LookAt(int at, const std::string& name, struct stat& info, std::string& to) {
  char leads[PATH_MAX];
  ssize_t length = 0;
#ifdef O_PATH
  const UniqueDescriptor link(openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!link || fstat(link.Get(), &info) != 0) return false;
  if (!S_ISLNK(info.st_mode)) return true;
  length = readlinkat(link.Get(), "", leads, sizeof leads);
#else
  if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISLNK(info.st_mode)) return true;
  length = readlinkat(at, name.c_str(), leads, sizeof leads);
#endif
  if (length < 0) return false;
  if (static_cast<std::size_t>(length) == sizeof leads) {
    errno = ENAMETOOLONG;
    return false;
  }
  to.assign(leads, static_cast<std::size_t>(length));
  if (to.empty()) {
    errno = ENOENT;
    return false;
  }
  return true;
}

// The path of `name` in the directory spelled `directory` ("." for the
// current one, "" for the root), for messages.
std::string Joined(const std::string& directory, const std::string& name) {
  return directory == "." ? name : directory + "/" + name;
}

// The directory part of a path spelled as a link leads ("." for a name
// alone, "" for the root).
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The names of `path`, last first, as a stack of what is still to open.
void PushNames(std::vector<std::string>& pending, const std::string& path) {
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (end > start) pending.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    end = slash;
  }
}

// Opens the directory `path` from `from` (an absolute one from the root),
// one name at a time, never letting the system follow a link: a link met
// is judged and its target opened the same way. `shown` spells `from`
// for messages. `links` counts the links followed, across calls. Returns
// true with `at` the directory reached or `stop` set; false with errno set.
bool Walk(int from, std::string shown, const std::string& path, int& links, UniqueDescriptor& at,
          UnfollowedLink& stop) {
  if (path[0] == '/') {
    at.Reset(open("/", WayFlags));
    shown.clear();
  } else if (from == AT_FDCWD) {
    at.Reset(open(".", WayFlags));
  } else {
    at.Reset(fcntl(from, F_DUPFD_CLOEXEC, 0));
  }
  if (!at) return false;
  std::vector<std::string> pending;
  PushNames(pending, path);
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    if (name == ".") continue;
    UniqueDescriptor next(openat(at.Get(), name.c_str(), WayFlags));
    if (next) {
      at = std::move(next);
      shown = Joined(shown, name);
      continue;
    }
    // O_NOFOLLOW and O_DIRECTORY refuse a link as they refuse a file.
    if (errno != ENOTDIR && errno != ELOOP) return false;
    struct stat info {};
    std::string to;
    if (!LookAt(at.Get(), name, info, to)) return false;
    if (++links > MostLinks) {
      errno = ELOOP;
      return false;
    }
    if (S_ISDIR(info.st_mode)) {  // a link no more: opened again, and counted
      pending.push_back(name);
      continue;
    }
    if (!S_ISLNK(info.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
    if (!MayFollow(info)) {
      RefuseOwner(stop, Joined(shown, name), info);
      return true;
    }
    if (to[0] == '/') {
      at.Reset(open("/", WayFlags));
      if (!at) return false;
      shown.clear();
    }
    PushNames(pending, to);
  }
  return true;
}

#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
// The whole path in one call where it holds no link at all, as the usual
// toolbox directory does; anything else (a link on the way, a kernel
// without openat2, a failure) is left to the walk.
UniqueDescriptor OpenWithoutLinks(const std::string& path) {
  struct open_how how {};
  how.flags = static_cast<std::uint64_t>(WayFlags & ~O_NOFOLLOW);
  how.resolve = RESOLVE_NO_SYMLINKS;
  return UniqueDescriptor(
      static_cast<int>(syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how)));
}
#else
UniqueDescriptor OpenWithoutLinks(const std::string&) { return UniqueDescriptor(); }
#endif

}  // namespace

bool OpenDirectoryWay(const std::string& path, std::unique_ptr<HeldDirectory>& directory,
                      UnfollowedLink& stop) {
  directory.reset();
  stop = {};
  // Named as FilePathIn names the files in it: "" is the root.
  const std::string spelled = DirectoryOfFilesIn(path);
  UniqueDescriptor at = OpenWithoutLinks(spelled);
  if (!at) {
    int links = 0;
    if (!Walk(AT_FDCWD, ".", spelled, links, at, stop)) return false;
    if (stop.reason != UnfollowedLink::Reason::None) return true;
  }
  directory = std::make_unique<PosixHeldDirectory>(path, std::move(at));
  return true;
}

bool FollowLinks(HeldDirectory& directory, const std::string& name, FileWay& way,
                 UnfollowedLink& stop) {
  way = {};
  stop = {};
  way.directory = &directory;
  way.name = name;
  const std::string asked = directory.PathOf(name);
  std::string target = asked;  // spelled as the links lead, for messages
  for (int links = 0;;) {
    struct stat info {};
    std::string to;
    if (!LookAt(DescriptorOf(*way.directory), way.name, info, to)) return errno == ENOENT;
    if (!S_ISLNK(info.st_mode)) {
      // Only a file, or nothing, takes the new bytes through a link.
      if (links > 0 && !S_ISREG(info.st_mode)) {
        stop.reason = S_ISDIR(info.st_mode) ? UnfollowedLink::Reason::LeadsToDirectory
                                            : UnfollowedLink::Reason::LeadsToSpecialFile;
        stop.link = asked;
        stop.leadsTo = target;
      }
      return true;
    }
    if (++links > MostLinks) {
      errno = ELOOP;
      return false;
    }
    if (!MayFollow(info)) {
      RefuseOwner(stop, target, info);
      return true;
    }
    // A relative link leads from the directory that holds it.
    const std::string holder = DirectoryOf(target);
    target = to[0] == '/' || target.find('/') == std::string::npos ? to : holder + "/" + to;
    const std::size_t slash = to.rfind('/');
    std::string leaf = slash == std::string::npos ? to : to.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") leaf.clear();  // a directory, by its spelling
    if (slash != std::string::npos || leaf.empty()) {
      const std::string directoryPart =
          leaf.empty() ? to : (slash == 0 ? std::string("/") : to.substr(0, slash));
      UniqueDescriptor at;
      if (!Walk(DescriptorOf(*way.directory), holder, directoryPart, links, at, stop)) return false;
      if (stop.reason != UnfollowedLink::Reason::None) return true;
      if (leaf.empty()) {
        stop.reason = UnfollowedLink::Reason::LeadsToDirectory;
        stop.link = asked;
        stop.leadsTo = target;
        return true;
      }
      way.own = std::make_unique<PosixHeldDirectory>(DirectoryOf(target), std::move(at));
      way.directory = way.own.get();
    }
    way.name = std::move(leaf);
  }
}

}  // namespace halvex
