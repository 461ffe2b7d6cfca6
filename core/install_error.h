#pragma once

#include <cstdint>
#include <string>

#include "message_error.h"

namespace halvex {

// Every failure of an installation run. what() is a complete sentence for
// the user: it names the file, directory or command concerned.
class InstallError : public MessageError {
 public:
  using MessageError::MessageError;
};

// A failed platform operation: what was being done, and the platform's own
// error number and description, passed on unchanged (Win32: GetLastError
// and FormatMessage; POSIX: errno and strerror).
class PlatformError : public InstallError {
 public:
  PlatformError(std::string action, std::uint32_t number, std::string description);

  const std::string& Action() const { return action_; }
  std::uint32_t Number() const { return number_; }
  const std::string& Description() const { return description_; }

 private:
  std::string action_;
  std::uint32_t number_;
  std::string description_;
};

// A directory that cannot be written into the files as given; refused
// before anything is written.
class InvalidDirectoryError : public InstallError {
 public:
  using InstallError::InstallError;
};

// "error 5", or "error 0x800704C7" for an HRESULT-style number.
std::string FormatErrorNumber(std::uint32_t number);

}  // namespace halvex
