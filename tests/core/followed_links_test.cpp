// Symbolic links among the installed files and on the way to them, on
// POSIX, as a second user meets them: a link is followed only where the
// user or root made it (not the directory owner, whom the kernel's rule
// for shared directories trusts), and a link at a file's name only to a
// file or to nothing. Any other is left as it is, and the run refuses
// before it writes either file.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/expected_files.h"
#include "tests/support/expected_messages.h"
#include "core/failure_message.h"
#include "core/install_run.h"
#include "tests/support/launcher_doubles.h"
#include "tests/support/read_only.h"
#include "tests/support/run_services.h"
#include "tests/support/test_files.h"

namespace halvex {
namespace {

using testing::DirectoryEntries;
using testing::ReadFileBytes;
using testing::ScratchDirectory;
using testing::WriteFileBytes;
using Names = std::vector<std::string>;

constexpr unsigned Nobody = 65534;         // the user who runs the installer here
constexpr unsigned DirectoryOwner = 4242;  // without an account
constexpr unsigned Planter = 4343;         // another member of the group, without an account
constexpr unsigned Daemon = 1;             // an account with a name

std::string LinkOf(const std::string& path) {
  char to[4096];
  const ssize_t length = readlink(path.c_str(), to, sizeof to);
  return length < 0 ? std::string("(no link)") : std::string(to, static_cast<size_t>(length));
}

uid_t OwnerOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

void MakeLink(const std::string& to, const std::string& link, unsigned owner) {
  ASSERT_EQ(symlink(to.c_str(), link.c_str()), 0) << link;
  ASSERT_EQ(lchown(link.c_str(), owner, static_cast<gid_t>(-1)), 0) << link;
}

std::string Refusal(const std::string& link, const std::string& owner) {
  return "\"" + link + "\" is a symbolic link that belongs to another user (" + owner +
         "): the installer does not write through a link that someone else could have put "
         "there; it was left as it is. Remove it, then install again. Nothing was written.";
}

std::string AccountName(unsigned uid) {
  const passwd* entry = getpwuid(uid);
  return entry ? entry->pw_name : "(none)";
}

// What a link on the way leads through, besides the link at the file's
// name: nothing, a second link to the victim's file, or a link to the
// victim's directory, through which the first link's name goes.
enum class Hop { None, FileLink, DirectoryLink };

// Which link the run refuses, naming it: none (the link is followed), the
// one at the file's name, the hop, or the one the toolbox is reached by.
enum class Refused { Nothing, TheLink, Hop, ToolboxLink };

// The victim's files lie in a directory of their own; the toolbox
// directory is shared, as a group's (setgid, group-writable) or as a
// sticky one that all may write, or is the planter's own. The run is the
// victim's, or root's.
TEST(FollowedLinks, AnotherUsersLinkIsRefusedAndOnlyTheUsersOwnAreFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "links of other owners can only be made as root";
  constexpr int NoLink = -1;
  const struct {
    const char* what;
    mode_t directoryMode;
    unsigned directoryOwner;
    const char* linked;  // the file that is a link to the victim's
    unsigned linkOwner;
    Hop hop;  // on the way from that link to the victim's file
    unsigned hopOwner;
    int toolboxLinkOwner;  // the run reaches the toolbox through a link of this owner's
    unsigned runner;
    Refused refused;
    std::string owner;  // as the refusal names the planter
  } cases[] = {
      {"planted in a group-writable directory", 02775, DirectoryOwner, "Path.incl", Planter,
       Hop::None, 0, NoLink, Nobody, Refused::TheLink, "user ID 4343"},
      {"planted in a sticky directory", 01777, 0, "Path.incl", Planter, Hop::None, 0, NoLink,
       Nobody, Refused::TheLink, "user ID 4343"},
      {"planted as the loader script", 01777, 0, "halvex.sce", Planter, Hop::None, 0, NoLink,
       Nobody, Refused::TheLink, "user ID 4343"},
      {"planted by a user with a name", 02775, DirectoryOwner, "Path.incl", Daemon, Hop::None, 0,
       NoLink, Nobody, Refused::TheLink, AccountName(Daemon)},
      {"the user's own link, leading through a planted one", 01777, 0, "Path.incl", Nobody,
       Hop::FileLink, Planter, NoLink, Nobody, Refused::Hop, "user ID 4343"},
      {"the user's own link, through a planted link to a directory", 01777, 0, "Path.incl", Nobody,
       Hop::DirectoryLink, Planter, NoLink, Nobody, Refused::Hop, "user ID 4343"},
      {"the user's own link, through their own link to a directory", 01777, 0, "Path.incl", Nobody,
       Hop::DirectoryLink, Nobody, NoLink, Nobody, Refused::Nothing, ""},
      {"the user's own link, through root's link to a directory", 01777, 0, "Path.incl", Nobody,
       Hop::DirectoryLink, 0, NoLink, Nobody, Refused::Nothing, ""},
      {"the toolbox directory reached through a planted link", 02775, DirectoryOwner, "Path.incl",
       Nobody, Hop::None, 0, Planter, Nobody, Refused::ToolboxLink, "user ID 4343"},
      {"the toolbox directory reached through the user's own link", 02775, DirectoryOwner,
       "Path.incl", Nobody, Hop::None, 0, Nobody, Nobody, Refused::Nothing, ""},
      {"the user's own link", 01777, 0, "Path.incl", Nobody, Hop::None, 0, NoLink, Nobody,
       Refused::Nothing, ""},
      // Anyone who owns the directory could aim a link in it at a file of
      // the user's: theirs is another user's link like any other.
      {"the directory owner's link", 02775, DirectoryOwner, "Path.incl", DirectoryOwner, Hop::None,
       0, NoLink, Nobody, Refused::TheLink, "user ID 4242"},
      {"a user's link in their own directory, met by root", 0755, Nobody, "Path.incl", Nobody,
       Hop::None, 0, NoLink, 0, Refused::TheLink, AccountName(Nobody)},
      {"root's link", 02775, DirectoryOwner, "Path.incl", 0, Hop::None, 0, NoLink, Nobody,
       Refused::Nothing, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory work;
    const std::string toolbox = work / "toolbox";
    const std::string victim = work / "victim";
    const std::string shared = work / "shared";
    for (const std::string& directory : {toolbox, victim, shared})
      testing::MakeDirectory(directory);
    ASSERT_EQ(chown(toolbox.c_str(), c.directoryOwner, Nobody), 0);
    ASSERT_EQ(chmod(toolbox.c_str(), c.directoryMode), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string victimFile = victim + "/.profile";
    WriteFileBytes(victimFile, "the victim's own\n");
    ASSERT_EQ(chown(victim.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(chown(victimFile.c_str(), Nobody, Nobody), 0);
    const std::string plainFile = toolbox + "/Path.incl";
    if (std::string(c.linked) != "Path.incl") {
      WriteFileBytes(plainFile, "old\r\n");
      ASSERT_EQ(chown(plainFile.c_str(), Nobody, Nobody), 0);
    }
    // The hop, and the way the link at the file's name takes through it.
    std::string hop, linkedTo = victimFile;
    if (c.hop == Hop::FileLink) {
      hop = shared + "/hop";
      MakeLink(victimFile, hop, c.hopOwner);
      linkedTo = hop;
    } else if (c.hop == Hop::DirectoryLink) {
      hop = shared + "/conf";
      MakeLink(victim, hop, c.hopOwner);
      linkedTo = hop + "/.profile";
    }
    const std::string link = toolbox + "/" + c.linked;
    MakeLink(linkedTo, link, c.linkOwner);
    std::string given = toolbox;
    if (c.toolboxLinkOwner != NoLink) {
      given = shared + "/toolbox";
      MakeLink(toolbox, given, static_cast<unsigned>(c.toolboxLinkOwner));
    }
    const std::string linkTo = LinkOf(link);
    const Names before = DirectoryEntries(toolbox);

    const std::string message = testing::InChildAs(c.runner, c.runner, [&] {
      NoLauncher noBuild;
      const InstallSettings settings{"C:\\s", given};
      const InstallOutcome outcome =
          RunInstall(settings, testing::ServicesWith(SystemFileSystem(), noBuild));
      return outcome.Failed() ? JoinedLine(FailureMessage(outcome)) : std::string();
    });

    EXPECT_EQ(LinkOf(link), linkTo);
    EXPECT_EQ(OwnerOf(link), c.linkOwner);
    if (c.refused == Refused::Nothing) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(ReadFileBytes(victimFile),
                testing::ExpectedPathIncl("C:/s", given, given, "C:\\s"));
      EXPECT_EQ(ReadFileBytes(toolbox + "/halvex.sce"), testing::ExpectedLoaderScript(given));
      EXPECT_EQ(DirectoryEntries(toolbox), testing::WithLockFileLeft({"Path.incl", "halvex.sce"}));
      EXPECT_EQ(DirectoryEntries(victim), Names{".profile"});
      continue;
    }
    const std::string refused =
        c.toolboxLinkOwner != NoLink && c.toolboxLinkOwner != int(Nobody) ? given
        : c.hop != Hop::None && c.hopOwner != Nobody && c.hopOwner != 0   ? hop
                                                                          : link;
    EXPECT_EQ(message, Refusal(refused, c.owner));
    EXPECT_EQ(ReadFileBytes(victimFile), "the victim's own\n");
    // A link on the directory's own way is refused before the directory
    // is used: not even the lock is made there.
    EXPECT_EQ(DirectoryEntries(toolbox),
              refused == given ? before : testing::WithLockFileLeft(before));
    EXPECT_EQ(DirectoryEntries(victim), Names{".profile"});
    if (std::string(c.linked) != "Path.incl") {
      EXPECT_EQ(ReadFileBytes(plainFile), "old\r\n");
    }
  }
}

// Even root's own link, or the user's, is not followed to anything but a
// file: a device, a FIFO or a directory stays what it is. A link that
// leads nowhere gets the new file where it leads.
TEST(FollowedLinks, LinkToAnythingButAFileIsRefusedAndLeftAsItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "a device node can only be made as root";
  ScratchDirectory work;
  const std::string nodes = work / "nodes";
  testing::MakeDirectory(nodes);
  const std::string fifo = nodes + "/fifo";
  const std::string device = nodes + "/null";
  const std::string directory = nodes + "/directory";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  testing::MakeDirectory(directory);
  const std::string special =
      ", a device or other special file, which the installer does not "
      "replace; it was left as it is. Remove it, then install again. "
      "Nothing was written.";
  const struct {
    const char* what;
    std::string to;
    mode_t kind;
    std::string refusal;  // after the quoted link
  } cases[] = {
      {"a FIFO", fifo, S_IFIFO, " is a symbolic link to \"" + fifo + "\"" + special},
      {"a device node", device, S_IFCHR, " is a symbolic link to \"" + device + "\"" + special},
      {"a directory", directory, S_IFDIR,
       " is a symbolic link to the directory \"" + directory +
           "\", which the file cannot replace; it was left as it is. Remove it, then install "
           "again. Nothing was written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory toolbox;
    const std::string link = toolbox / "halvex.sce";
    ASSERT_EQ(symlink(c.to.c_str(), link.c_str()), 0);
    NoLauncher noBuild;
    const InstallSettings settings{"C:\\s", toolbox.Path()};
    const InstallOutcome outcome =
        RunInstall(settings, testing::ServicesWith(SystemFileSystem(), noBuild));
    ASSERT_TRUE(outcome.Failed());
    EXPECT_EQ(outcome.step, InstallStep::CheckLinks);
    EXPECT_EQ(JoinedLine(FailureMessage(outcome)), "\"" + link + "\"" + c.refusal);
    struct stat info {};
    ASSERT_EQ(lstat(c.to.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, c.kind);
    if (c.kind == S_IFCHR) {
      EXPECT_EQ(info.st_rdev, makedev(1, 3));
    }
    EXPECT_EQ(LinkOf(link), c.to);
    EXPECT_EQ(DirectoryEntries(toolbox.Path()), testing::WithLockFileLeft({"halvex.sce"}));
  }
  EXPECT_EQ(DirectoryEntries(directory), Names{});
}

// A chain of links that never ends is an error naming the file, and every
// link of it stays as it was: it is never taken for a name that leads
// nowhere, which the new file would then replace.
TEST(FollowedLinks, LinkLoopAtAFileIsAnErrorAndStaysALoop) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, and where it leads
  } cases[] = {
      {"a link to itself", {{"Path.incl", "Path.incl"}}},
      {"two links to each other", {{"Path.incl", "other"}, {"other", "Path.incl"}}},
      {"a link through a link to its own directory",
       {{"Path.incl", "here/Path.incl"}, {"here", "."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory toolbox;
    Names names;
    for (const auto& [name, to] : c.links) {
      ASSERT_EQ(symlink(to.c_str(), (toolbox / name).c_str()), 0);
      names.push_back(name);
    }
    NoLauncher noBuild;
    const InstallSettings settings{"C:\\s", toolbox.Path()};
    const InstallOutcome outcome =
        RunInstall(settings, testing::ServicesWith(SystemFileSystem(), noBuild));
    EXPECT_EQ(JoinedLine(FailureMessage(outcome)),
              "Path.incl could not be written in the Halvex directory \"" + toolbox.Path() +
                  "\". " +
                  testing::PlatformLine("Cannot write \"" + (toolbox / "Path.incl") + "\"", ELOOP) +
                  " Nothing was written.");
    for (const auto& [name, to] : c.links) EXPECT_EQ(LinkOf(toolbox / name), to) << name;
    EXPECT_EQ(DirectoryEntries(toolbox.Path()), testing::WithLockFileLeft(names));
  }
}

TEST(FollowedLinks, LinkThatLeadsNowhereGetsTheNewFileWhereItLeads) {
  ScratchDirectory toolbox, elsewhere;
  const std::string to = elsewhere / "Path.incl";
  ASSERT_EQ(symlink(to.c_str(), (toolbox / "Path.incl").c_str()), 0);
  NoLauncher noBuild;
  ASSERT_FALSE(
      RunInstall({"C:\\s", toolbox.Path()}, testing::ServicesWith(SystemFileSystem(), noBuild)).Failed());
  EXPECT_EQ(ReadFileBytes(to),
            testing::ExpectedPathIncl("C:/s", toolbox.Path(), toolbox.Path(), "C:\\s"));
  EXPECT_EQ(LinkOf(toolbox / "Path.incl"), to);
}

// A failure in the directory that a link leads into is that directory's,
// and the message names it rather than the Halvex directory, which may be
// writable.
TEST(FollowedLinks, FailureWhereALinkLeadsNamesThatDirectory) {
  ScratchDirectory work;
  const std::string toolbox = work / "toolbox";
  const std::string readOnly = work / "read-only";
  testing::MakeDirectory(toolbox);
  testing::MakeDirectory(readOnly);
  const std::string target = readOnly + "/Path.incl";
  WriteFileBytes(target, "old\r\n");
  ASSERT_EQ(symlink(target.c_str(), (toolbox + "/Path.incl").c_str()), 0);
  ASSERT_EQ(chmod(readOnly.c_str(), 0555), 0);
  ASSERT_EQ(chmod(target.c_str(), 0666), 0);
  const auto run = [&] {
    NoLauncher noBuild;
    const InstallSettings settings{"C:\\s", toolbox};
    const InstallOutcome outcome =
        RunInstall(settings, testing::ServicesWith(SystemFileSystem(), noBuild));
    return outcome.Failed() ? JoinedLine(FailureMessage(outcome)) : std::string();
  };
  std::string message;
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(toolbox.c_str(), 0777), 0);
    message = testing::InChildAs(Nobody, Nobody, run);
  } else {
    message = run();
  }
  EXPECT_EQ(message, "Path.incl in the Halvex directory is a link to \"" + target +
                         "\", which could not be written in its directory \"" + readOnly +
                         "\". Cannot write \"" + toolbox + "/Path.incl\": error 13: " +
                         SystemErrorText(13) + ". Nothing was written.");
  EXPECT_EQ(ReadFileBytes(target), "old\r\n");
  EXPECT_EQ(DirectoryEntries(readOnly), Names{"Path.incl"});
}

}  // namespace
}  // namespace halvex
