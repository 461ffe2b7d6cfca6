#include "followed_links_posix.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "path_text.h"

namespace halvex {

namespace {

// The account name of `uid`, or "" when it has none.
std::string AccountName(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return {};
  }
  return found->pw_name;
}

// The kernel's rule for links in shared directories (fs.protected_symlinks),
// for every directory: a link is followed only when it belongs to this
// user, to root or to the directory that holds it's owner, for only they
// can have put it there. Returns true, or false with errno set.
bool MayFollow(const std::string& link, const struct stat& info, bool& may) {
  may = info.st_uid == geteuid() || info.st_uid == 0;
  if (may) return true;
  const std::size_t slash = link.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : link.substr(0, slash);
  struct stat holder {};
  if (stat(directory.c_str(), &holder) != 0) return false;
  may = info.st_uid == holder.st_uid;
  return true;
}

}  // namespace

// Where a chain of symbolic links at `path` ends (a name that is no link,
// which need not exist), or, in `stop`, a link of it that is not to be
// followed. Returns true, or false with errno set.
bool FollowLinks(const std::string& path, std::string& target, UnfollowedLink& stop) {
  target = path;
  stop = {};
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISLNK(info.st_mode)) {
      // Only a file, or nothing, takes the new bytes through a link.
      if (hops > 0 && !S_ISREG(info.st_mode)) {
        stop.reason = S_ISDIR(info.st_mode) ? UnfollowedLink::Reason::LeadsToDirectory
                                            : UnfollowedLink::Reason::LeadsToSpecialFile;
        stop.link = path;
        stop.leadsTo = target;
      }
      return true;
    }
    if (hops == 40) {  // as the kernel counts, before it says ELOOP
      errno = ELOOP;
      return false;
    }
    bool may = false;
    if (!MayFollow(target, info, may)) return false;
    if (!may) {
      stop.reason = UnfollowedLink::Reason::OtherOwner;
      stop.link = target;
      stop.ownerName = AccountName(info.st_uid);
      stop.ownerId = std::to_string(info.st_uid);
      return true;
    }
    char leads[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), leads, sizeof leads);
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) == sizeof leads) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string to(leads, static_cast<std::size_t>(length));
    // A relative link leads from the directory that holds it.
    const std::size_t slash = target.rfind('/');
    if (to[0] == '/' || slash == std::string::npos) {
      target = to;
    } else {
      target = target.substr(0, slash + 1) + to;
    }
  }
}

}  // namespace halvex
