#pragma once

#include <string>
#include <string_view>

namespace halvex {

// The path as Win32 should see it. Paths that fit MAX_PATH go exactly as
// typed, so Windows' usual handling of them applies; longer ones go in the
// extended-length form of their full path, which also resolves a relative
// directory against the current one.
std::wstring Win32Path(std::string_view path);

// The full path of what `path` names, as the system resolves "." and ".."
// and a path relative to the current directory or drive, in `full`; false
// where the system cannot make it, with the last error set to why.
bool FullPathOf(const std::wstring& path, std::wstring& full);

// The full path `full` in the extended-length form, in place: "C:\x" as
// "\\?\C:\x", "\\server\share\x" as "\\?\UNC\server\share\x"; a path
// already in that form as it is.
void MakeExtendedLength(std::wstring& full);

inline bool StartsWith(std::wstring_view path, std::wstring_view prefix) {
  return path.substr(0, prefix.size()) == prefix;
}

// A path in the extended-length form that the system gives back
// ("\\?\C:\x", "\\?\UNC\server\share\x") as a user types it ("C:\x",
// "\\server\share\x"); any other path as it is.
std::wstring WithoutExtendedLengthPrefix(std::wstring_view path);

// The same, but only where Win32 reads the shorter form as the same name
// (not where it would drop a trailing dot or space, say); for paths that
// are shown and used again.
std::wstring PlainFormOf(std::wstring_view path);

}  // namespace halvex
