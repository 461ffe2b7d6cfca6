// Included before every source of the Windows build (-include).
//
// libstdc++ declares std::string and std::wstring "extern template", so a
// program links its prebuilt copies of them, each the whole class with all
// its members (some 35 KB apiece in a static exe). Without the declaration
// the compiler builds only the members the program uses.
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
