#pragma once

// Owners of the window's user-interface handles: fonts, icons and the
// screen's device context, each released the way the system gives for it.
#include <windows.h>

#include "unique_handle.h"

namespace halvex {

// A font from CreateFontW or CreateFontIndirectW.
struct FontTraits {
  using Value = HFONT;
  static Value Invalid() { return nullptr; }
  void Close(Value font) const { DeleteObject(font); }
};
using UniqueFont = UniqueHandle<FontTraits>;

// An icon of the window's own from LoadImageW (not a shared one).
struct IconTraits {
  using Value = HICON;
  static Value Invalid() { return nullptr; }
  void Close(Value icon) const { DestroyIcon(icon); }
};
using UniqueIcon = UniqueHandle<IconTraits>;

// The whole screen's device context, from GetDC(nullptr).
struct ScreenDcTraits {
  using Value = HDC;
  static Value Invalid() { return nullptr; }
  void Close(Value dc) const { ReleaseDC(nullptr, dc); }
};
using UniqueScreenDc = UniqueHandle<ScreenDcTraits>;

}  // namespace halvex
