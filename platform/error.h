#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/obstacle.h"
#include "platform/unfollowed_link.h"

namespace halvex {

// What kind of failure an Error is, set where the system answered, so
// that whoever words it later decides by the kind and never by a sentence.
enum class ErrorKind {
  None,
  System,   // a failed system call: what was being done, the number, its description
  Refusal,  // a whole sentence of its own, without a number
  // Something of that name exists already; the system's number for that
  // is kept, for a caller that gives up.
  NameTaken,
  HeldByAnother,    // another process holds it (a lock)
  Missing,          // what the step needs is not there; the step names where
  InTheWay,         // something not ours has the name: ObstacleInTheWay()
  LinkNotFollowed,  // a link that must not be followed: Link()
};

// The outcome of an operation that can fail: nothing, or one failure. The
// product throws no exceptions: each operation returns an Error, and each
// caller stops at the first one and hands it on unchanged, so the run ends
// at the failing step with the platform's number and description intact.
//
//   if (Error error = writer.Open(path)) return error;
//
// The platform's number and description are Win32 GetLastError and
// FormatMessage, or POSIX errno and strerror. No failure costs more than
// one allocation, and no failure none: an Error is passed back from every
// call.
class [[nodiscard]] Error {
 public:
  Error();  // no failure
  Error(std::string&& action, std::uint32_t number, std::string&& description);
  static Error Refusal(std::string&& sentence);
  // The same for a fixed sentence: its string is made here, not at each call.
  static Error Refusal(const char* sentence);
  // `system`'s number and description, for a name that was taken.
  static Error NameTaken(Error&& system);
  static Error HeldByAnother();
  static Error Missing();
  // What has the name: this user's own, or where the platform does not
  // say whose it is.
  static Error InTheWay(LockObstacle what);
  // What has the name, and the other user it belongs to.
  static Error InTheWay(LockObstacle what, std::string&& ownerName, std::string&& ownerId);
  static Error LinkNotFollowed(UnfollowedLink&& link);

  ~Error();
  Error(Error&& other) noexcept;
  Error& operator=(Error&& other) noexcept;
  Error(const Error& other);
  Error& operator=(const Error& other);

  explicit operator bool() const { return kind_ != ErrorKind::None; }
  ErrorKind Kind() const { return kind_; }

  // System and NameTaken carry the system's number and description.
  bool HasNumber() const { return kind_ == ErrorKind::System || kind_ == ErrorKind::NameTaken; }
  // What was being done ("Cannot write \"C:\\x\\Path.incl\""), or the
  // refusal's sentence; "" for the kinds that are values.
  const std::string& Action() const;
  std::uint32_t Number() const;
  const std::string& Description() const;
  const Obstacle& ObstacleInTheWay() const;
  const UnfollowedLink& Link() const;

  // The same number and description, but doing `action`. Every other kind
  // stays as it is: it names what it is about itself.
  Error Doing(std::string action) &&;

  // One line: "action: error N: description", or the refusal; for the
  // kinds that are values, a line that names the kind and what it names,
  // for a log (the user's words are the core's).
  std::string Message() const;

 private:
  struct Details;
  Error(ErrorKind kind, std::unique_ptr<Details> details);
  const Details& DetailsOrNone() const;

  ErrorKind kind_ = ErrorKind::None;
  std::unique_ptr<Details> details_;  // for every kind that carries more than itself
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
// The same for a fixed action: its string is made here, not at each call.
Error SystemError(const char* action, std::uint32_t number);
// The same for the error that the last failing platform call left behind
// (Win32: GetLastError; POSIX: errno).
Error LastSystemError(std::string action);
Error LastSystemError(const char* action);

// A system error's line, as Message() says it: "action: error N:
// description", without the last part where there is no description.
std::string SystemErrorLine(std::string_view action, std::uint32_t number,
                            std::string_view description);

// The platform's description of one of its error numbers, without a
// trailing line break.
std::string SystemErrorText(std::uint32_t number);

}  // namespace halvex
