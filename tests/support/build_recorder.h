#pragma once

// Where the tests find the stand-in nmake, and what it recorded.
#include <string>

namespace halvex::testing {

// The folder that holds only the stand-in nmake.
std::string FakeNmakeDirectory();

// The record the stand-in writes for the given start, line by line.
std::string ExpectedNmakeRecord(const std::string& workingDirectory);

}  // namespace halvex::testing
