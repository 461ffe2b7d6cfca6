#pragma once

// A read-only file that stays read-only for the tests even when they run
// as root (as CI does), which ignores permission bits.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/error.h"

namespace halvex::testing {

// Windows: the read-only attribute, which the product must honour itself.
// POSIX: no write permission for anyone; see RunUnprivileged.
void MakeReadOnly(const std::string& path);

// Runs `action` as a user whom permissions bind: on POSIX as root, in a
// child process that has given up root (and for whom `directory` is made
// writable); elsewhere, directly. Returns the number of the failure the
// action returned, or nothing if it returned none. Any other failure fails
// the test.
std::optional<std::uint32_t> RunUnprivileged(const std::string& directory,
                                             const std::function<Error()>& action);

#ifndef _WIN32
// POSIX, as root: runs `action` in a child process as the user `uid` with
// the group `gid` and no others, and hands back the text it returned.
std::string InChildAs(unsigned uid, unsigned gid, const std::function<std::string()>& action);
#endif

}  // namespace halvex::testing
