#pragma once

// The platform's numbers for the failures the tests provoke.
#include <cstdint>

#ifndef _WIN32
#include <cerrno>
#endif

namespace halvex::testing {

#ifdef _WIN32
inline constexpr std::uint32_t MissingDirectoryError = 3;    // ERROR_PATH_NOT_FOUND
inline constexpr std::uint32_t DirectoryIsAFileError = 3;    // ERROR_PATH_NOT_FOUND
inline constexpr std::uint32_t TargetIsADirectoryError = 5;  // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t ReadOnlyError = 5;            // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t ProgramNotFoundError = 2;     // ERROR_FILE_NOT_FOUND
inline constexpr std::uint32_t DiskFullError = 112;          // ERROR_DISK_FULL
inline constexpr std::uint32_t FileExistsError = 80;         // ERROR_FILE_EXISTS
inline constexpr std::uint32_t NameTooLongError = 206;       // ERROR_FILENAME_EXCED_RANGE
#else
inline constexpr std::uint32_t MissingDirectoryError = ENOENT;
inline constexpr std::uint32_t DirectoryIsAFileError = ENOTDIR;
inline constexpr std::uint32_t TargetIsADirectoryError = EISDIR;
inline constexpr std::uint32_t ReadOnlyError = EACCES;
inline constexpr std::uint32_t ProgramNotFoundError = ENOENT;
inline constexpr std::uint32_t DiskFullError = ENOSPC;
inline constexpr std::uint32_t FileExistsError = EEXIST;
inline constexpr std::uint32_t NameTooLongError = ENAMETOOLONG;
#endif

}  // namespace halvex::testing
