#pragma once

#include <cstdint>
#include <string>

namespace halvex {

// The platform's description of one of its error numbers, without a
// trailing line break.
std::string SystemErrorText(std::uint32_t number);

// Raises a PlatformError for `number`, with the platform's description.
[[noreturn]] void ThrowSystemError(std::string action, std::uint32_t number);

// The same for the error the last failing platform call left behind
// (Win32: GetLastError; POSIX: errno).
[[noreturn]] void ThrowLastSystemError(std::string action);

}  // namespace halvex
