// Replacements for the parts of the C++ runtime that would link libstdc++'s
// copy-on-write strings, its exception classes and its demangler into a
// static exe (together about half of an exe's size) for failures that
// cannot happen in a correct program: a string past max_size, an index out
// of range, and the like. Each still raises an exception that carries the
// library's message, as a plain std::exception, so the program's handlers
// report it as they would any other failure.
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class LibraryError final : public std::exception {
 public:
  explicit LibraryError(const char* message) : message_(message) {}
  const char* what() const noexcept override { return message_; }

 private:
  const char* message_;
};

}  // namespace

namespace std {

void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* message) { throw LibraryError(message); }
void __throw_domain_error(const char* message) { throw LibraryError(message); }
void __throw_invalid_argument(const char* message) { throw LibraryError(message); }
void __throw_length_error(const char* message) { throw LibraryError(message); }
void __throw_out_of_range(const char* message) { throw LibraryError(message); }
// The format's arguments are left out: the message names the failure.
void __throw_out_of_range_fmt(const char* format, ...) { throw LibraryError(format); }
void __throw_runtime_error(const char* message) { throw LibraryError(message); }
void __throw_range_error(const char* message) { throw LibraryError(message); }
void __throw_overflow_error(const char* message) { throw LibraryError(message); }
void __throw_underflow_error(const char* message) { throw LibraryError(message); }

}  // namespace std

namespace __gnu_cxx {

// The default handler prints the active exception's demangled type. The
// programs catch every exception they expect, so reaching terminate is a
// bug either way: end at once.
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
