#pragma once

#include <exception>
#include <string>
#include <utility>

namespace halvex {

// An exception that carries its own message. (std::runtime_error would do,
// but links a second, copy-on-write string implementation into a static
// Windows exe.)
class MessageError : public std::exception {
 public:
  explicit MessageError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace halvex
