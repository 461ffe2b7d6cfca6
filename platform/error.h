#pragma once

#include <cstdint>
#include <string>

namespace halvex {

// The outcome of an operation that can fail: nothing, or one failure. The
// product throws no exceptions: each operation returns an Error, and each
// caller stops at the first one and hands it on unchanged, so the run ends
// at the failing step with the platform's number and description intact.
//
//   if (Error error = writer.Open(path)) return error;
//
// A failure is either a failed platform operation (what was being done, and
// the platform's own error number and description: Win32 GetLastError and
// FormatMessage, POSIX errno and strerror) or a refusal that is a whole
// sentence of its own and has no number.
class [[nodiscard]] Error {
 public:
  Error() = default;  // no failure
  Error(std::string action, std::uint32_t number, std::string description);
  static Error Refusal(std::string sentence);

  // True for a failure.
  explicit operator bool() const { return failed_; }

  bool HasNumber() const { return hasNumber_; }
  // What was being done ("Cannot write \"C:\\x\\Path.incl\""), or the
  // refusal's sentence.
  const std::string& Action() const { return action_; }
  std::uint32_t Number() const { return number_; }
  const std::string& Description() const { return description_; }

  // The same number and description, but doing `action`. A refusal stays
  // as it is: its sentence names what it is about itself.
  Error Doing(std::string action) &&;

  // One line: "action: error N: description", or the refusal.
  std::string Message() const;

 private:
  bool failed_ = false;
  bool hasNumber_ = false;
  std::string action_;
  std::uint32_t number_ = 0;
  std::string description_;
};

// A value, or the failure that kept it from being made: for an operation
// that gives something back. `value` is not to be used when `error` is set.
//
//   Result<std::string> found = Find(path);
//   if (found.error) return std::move(found.error);
template <typename T>
struct [[nodiscard]] Result {
  T value{};
  Error error;
};

// A failed platform operation with the platform's description of `number`.
Error SystemError(std::string action, std::uint32_t number);
// The same for the error that the last failing platform call left behind
// (Win32: GetLastError; POSIX: errno).
Error LastSystemError(std::string action);

// The platform's description of one of its error numbers, without a
// trailing line break.
std::string SystemErrorText(std::uint32_t number);

}  // namespace halvex
