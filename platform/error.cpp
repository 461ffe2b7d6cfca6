#include "platform/error.h"

#include <utility>

#include "platform/number_text.h"
#include "platform/joined_text.h"

namespace halvex {

struct Error::Details {
  std::string action;
  std::uint32_t number = 0;
  std::string description;
  Obstacle obstacle;
  UnfollowedLink link;
};

namespace {

const char* KindWords(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::HeldByAnother: return "held by another process";
    case ErrorKind::Missing: return "not there";
    case ErrorKind::InTheWay: return "something else has the name";
    case ErrorKind::LinkNotFollowed: return "a link that is not followed";
    default: break;
  }
  return "";
}

}  // namespace

Error::Error() = default;
Error::~Error() = default;
Error::Error(Error&& other) noexcept = default;
Error& Error::operator=(Error&& other) noexcept = default;

Error::Error(const Error& other)
    : kind_(other.kind_),
      details_(other.details_ ? std::make_unique<Details>(*other.details_) : nullptr) {}

Error& Error::operator=(const Error& other) {
  if (this != &other) *this = Error(other);
  return *this;
}

Error::Error(ErrorKind kind, std::unique_ptr<Details> details)
    : kind_(kind), details_(std::move(details)) {}

Error::Error(std::string&& action, std::uint32_t number, std::string&& description)
    : kind_(ErrorKind::System), details_(std::make_unique<Details>()) {
  details_->action = std::move(action);
  details_->number = number;
  details_->description = std::move(description);
}

Error Error::Refusal(std::string&& sentence) {
  auto details = std::make_unique<Details>();
  details->action = std::move(sentence);
  return Error(ErrorKind::Refusal, std::move(details));
}

Error Error::Refusal(const char* sentence) { return Refusal(std::string(sentence)); }

Error Error::NameTaken(Error&& system) {
  system.kind_ = ErrorKind::NameTaken;
  if (!system.details_) system.details_ = std::make_unique<Details>();
  return std::move(system);
}

// These two carry nothing but their kind, so they take no details.
Error Error::HeldByAnother() { return Error(ErrorKind::HeldByAnother, nullptr); }

Error Error::Missing() { return Error(ErrorKind::Missing, nullptr); }

Error Error::InTheWay(LockObstacle what) {
  auto details = std::make_unique<Details>();
  details->obstacle.what = what;
  return Error(ErrorKind::InTheWay, std::move(details));
}

Error Error::InTheWay(LockObstacle what, std::string&& ownerName, std::string&& ownerId) {
  auto details = std::make_unique<Details>();
  details->obstacle = {what, std::move(ownerName), std::move(ownerId)};
  return Error(ErrorKind::InTheWay, std::move(details));
}

Error Error::LinkNotFollowed(UnfollowedLink&& link) {
  auto details = std::make_unique<Details>();
  details->link = std::move(link);
  return Error(ErrorKind::LinkNotFollowed, std::move(details));
}

const Error::Details& Error::DetailsOrNone() const {
  static const Details none;
  return details_ ? *details_ : none;
}

const std::string& Error::Action() const { return DetailsOrNone().action; }
std::uint32_t Error::Number() const { return DetailsOrNone().number; }
const std::string& Error::Description() const { return DetailsOrNone().description; }
const Obstacle& Error::ObstacleInTheWay() const { return DetailsOrNone().obstacle; }
const UnfollowedLink& Error::Link() const { return DetailsOrNone().link; }

Error Error::Doing(std::string action) && {
  if (HasNumber()) details_->action = std::move(action);
  return std::move(*this);
}

std::string Error::Message() const {
  switch (kind_) {
    case ErrorKind::None: return {};
    case ErrorKind::Refusal: return details_->action;
    case ErrorKind::System:
    case ErrorKind::NameTaken:
      return SystemErrorLine(details_->action, details_->number, details_->description);
    case ErrorKind::InTheWay: break;
    case ErrorKind::HeldByAnother: break;
    case ErrorKind::Missing: break;
    case ErrorKind::LinkNotFollowed:
      return Joined({KindWords(kind_), ": \"", details_->link.link, "\""});
  }
  return KindWords(kind_);
}

std::string SystemErrorLine(std::string_view action, std::uint32_t number,
                            std::string_view description) {
  std::string line(action);
  line += ": error ";
  // "error 5", or "error 0x800704C7" for an HRESULT-style number.
  if (number & 0x80000000u) {
    line += "0x";
    AppendHexText(line, number, 8);
  } else {
    AppendDecimalText(line, number);
  }
  if (!description.empty()) {
    line += ": ";
    line += description;
  }
  return line;
}

Error SystemError(std::string action, std::uint32_t number) {
  return Error(std::move(action), number, SystemErrorText(number));
}

Error SystemError(const char* action, std::uint32_t number) {
  return SystemError(std::string(action), number);
}

}  // namespace halvex
