#pragma once

#include <sys/types.h>

#include <string>

namespace halvex {

// The account name of `uid`, or "" when it has none.
std::string AccountName(uid_t uid);

}  // namespace halvex
