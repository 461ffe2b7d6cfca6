#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace halvex {

// The traits of a handle that is no more than its type, its "none" as a
// number (-1 for Win32's INVALID_HANDLE_VALUE, which is a cast and no
// constant), and the one call that closes it:
//
//   using UniqueDescriptor = UniqueHandle<HandleTraits<int, -1, close>>;
template <typename T, std::intptr_t None, auto CloseCall>
struct HandleTraits {
  using Value = T;
  static Value Invalid() {
    if constexpr (std::is_pointer_v<T>) {
      return reinterpret_cast<T>(None);
    } else {
      return static_cast<T>(None);
    }
  }
  void Close(Value value) const { CloseCall(value); }
};

// The one owner of a system handle, which it closes when it goes. `Traits`
// says what the handle is and how it closes: a HandleTraits, or a traits
// object of its own that may carry state (the function that frees it).
template <typename Traits>
class UniqueHandle {
 public:
  using Value = typename Traits::Value;

  UniqueHandle() = default;
  explicit UniqueHandle(Value value, Traits traits = Traits()) : value_(value), traits_(traits) {}
  ~UniqueHandle() {
    if (Valid()) traits_.Close(value_);
  }

  UniqueHandle(UniqueHandle&& other) noexcept
      : value_(other.Release()), traits_(std::move(other.traits_)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset(other.Release());
      traits_ = std::move(other.traits_);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Value Get() const { return value_; }
  bool Valid() const { return value_ != Traits::Invalid(); }
  explicit operator bool() const { return Valid(); }

  // Hands the handle over to the caller, who closes it.
  [[nodiscard]] Value Release() { return std::exchange(value_, Traits::Invalid()); }
  // Closes the handle held, if any, and holds `value` instead.
  void Reset(Value value = Traits::Invalid()) {
    const Value old = std::exchange(value_, value);
    if (old != Traits::Invalid()) traits_.Close(old);
  }
  // For a call that fills a handle in through a pointer: closes the one
  // held, if any, and gives the place where the new one goes, owned from
  // then on.
  Value* Put() {
    Reset();
    return &value_;
  }

 private:
  Value value_ = Traits::Invalid();
  Traits traits_;
};

}  // namespace halvex
