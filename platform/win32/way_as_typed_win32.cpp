#include "way_as_typed_win32.h"

namespace halvex {

namespace {

constexpr std::wstring_view Extended = L"\\\\?\\";

// "X:\…" with an ASCII letter X.
bool IsDrivePath(std::wstring_view path) {
  if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return false;
  const wchar_t letter = path[0];
  return (letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z');
}

wchar_t UpperLetter(wchar_t letter) {
  return letter >= L'a' && letter <= L'z' ? static_cast<wchar_t>(letter - L'a' + L'A') : letter;
}

}  // namespace

bool ReachedAsTyped(std::wstring_view typed, std::wstring_view final,
                    std::wstring_view withinVolume) {
  if (typed.substr(0, Extended.size()) == Extended) typed.remove_prefix(Extended.size());
  if (final.substr(0, Extended.size()) != Extended) return false;
  final.remove_prefix(Extended.size());
  if (!IsDrivePath(typed) || !IsDrivePath(final)) return false;
  while (typed.size() > 3 && typed.back() == L'\\') typed.remove_suffix(1);
  if (UpperLetter(typed[0]) != UpperLetter(final[0])) return false;
  return typed.substr(1) == final.substr(1) && typed.substr(2) == withinVolume;
}

}  // namespace halvex
