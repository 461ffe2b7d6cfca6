#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace halvex {

// `pieces` one after another, as one string made in one allocation:
//
//   Joined({"Cannot write \"", path, "\""})
//
// Messages are made this way rather than with chains of operator+, whose
// every step (a temporary, its growth and its destruction) the compiler
// lays out again wherever a message is made.
std::string Joined(std::initializer_list<std::string_view> pieces);

}  // namespace halvex
