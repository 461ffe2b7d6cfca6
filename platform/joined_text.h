#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace halvex {

// `pieces` one after another, as one string made in one allocation:
//
//   Joined({"Cannot write \"", path, "\""})
//
// Messages of three pieces or more are made this way rather than with
// chains of operator+, whose every step (a temporary, its growth and its
// destruction) the compiler lays out again wherever a message is made. A
// text added to one other string stays an operator+: that is shorter than
// the list Joined takes.
std::string Joined(std::initializer_list<std::string_view> pieces);

}  // namespace halvex
