#pragma once

// What the Windows measuring programs share: the command line they start
// a program with, and the clock they time it by.
#include <windows.h>

#include <string>
#include <vector>

#include "bench/common/native_path.h"

namespace bench {

// Each argument in quotes when it holds a blank or is empty. The benchmark
// passes no argument with quotes in it.
inline std::wstring CommandLine(const std::vector<NativePath>& command) {
  std::wstring line;
  for (const NativePath& argument : command) {
    if (!line.empty()) line += L' ';
    const bool quote = argument.empty() || argument.find_first_of(L" \t") != NativePath::npos;
    line += quote ? L"\"" + argument + L"\"" : argument;
  }
  return line;
}

inline double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
         static_cast<double>(frequency.QuadPart);
}

}  // namespace bench
