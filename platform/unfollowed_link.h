#pragma once

#include <string>

namespace halvex {

// A symbolic link on the way to the file that writing a name would
// replace, which a run must not go through. What the system found, as
// values; the core says it in words.
struct UnfollowedLink {
  enum class Reason {
    None,  // no link refused
    // It belongs to someone other than the user who runs the installer
    // and root (on Windows the Administrators group and the system, and
    // those only where nobody else may change the link): anyone else who
    // may write a directory on the way could have put it there or aimed
    // it anew, the owner of the directory that holds it among them.
    OtherOwner,
    LeadsToDirectory,
    LeadsToSpecialFile,  // a device, a FIFO, a socket
  };
  Reason reason = Reason::None;
  // The link refused: for OtherOwner the link of the way (of the
  // directory's path or of a chain) that belongs to another, else the
  // name that was asked for.
  std::string link;
  std::string leadsTo;    // where the chain ends (for the kinds of file)
  std::string ownerName;  // the link's owner's account name, "" when it has none
  std::string ownerId;    // the owner as the system numbers it: a uid, a SID
};

}  // namespace halvex
