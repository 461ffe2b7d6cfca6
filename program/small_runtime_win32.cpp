// Replacements for the parts of the C++ runtime that would link libstdc++'s
// exception machinery, its copy-on-write strings and its demangler into a
// static exe (together more than the rest of it) for failures that cannot
// happen in a correct program: a string past max_size, an index out of
// range, memory exhausted. The product throws nothing and catches nothing,
// so each of these ends the program at once, as an uncaught exception
// would.
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void Abandon() { std::abort(); }

void* Allocate(std::size_t size) {
  void* memory = std::malloc(size ? size : 1);
  if (!memory) Abandon();
  return memory;
}

}  // namespace

// The plain array forms are left to libstdc++, whose own only pass the
// call on to these; its nothrow forms catch an exception, and would bring
// the machinery in.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size ? size : 1);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace std {

void __throw_bad_exception() { Abandon(); }
void __throw_bad_alloc() { Abandon(); }
void __throw_bad_array_new_length() { Abandon(); }
void __throw_bad_cast() { Abandon(); }
void __throw_bad_typeid() { Abandon(); }
void __throw_logic_error(const char*) { Abandon(); }
void __throw_domain_error(const char*) { Abandon(); }
void __throw_invalid_argument(const char*) { Abandon(); }
void __throw_length_error(const char*) { Abandon(); }
void __throw_out_of_range(const char*) { Abandon(); }
void __throw_out_of_range_fmt(const char*, ...) { Abandon(); }
void __throw_runtime_error(const char*) { Abandon(); }
void __throw_range_error(const char*) { Abandon(); }
void __throw_overflow_error(const char*) { Abandon(); }
void __throw_underflow_error(const char*) { Abandon(); }

}  // namespace std
