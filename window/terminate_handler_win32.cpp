// libstdc++'s default terminate handler prints the active exception's
// demangled type, which links the whole demangler into a static exe (about
// 100 KB). The window catches every exception in its handlers, so reaching
// terminate is a bug either way: end at once, without the message.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
