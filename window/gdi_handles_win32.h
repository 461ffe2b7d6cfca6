#pragma once

// Owners of the window's user-interface handles: fonts, icons and the
// screen's device context, each released the way the system gives for it.
#include <windows.h>

#include "platform/unique_handle.h"

namespace halvex {

// The screen's device context goes back with the window it came from: none.
inline void ReleaseScreenDc(HDC dc) { ReleaseDC(nullptr, dc); }

// A font from CreateFontW or CreateFontIndirectW.
using UniqueFont = UniqueHandle<HandleTraits<HFONT, 0, DeleteObject>>;
// An icon of the window's own from LoadImageW (not a shared one).
using UniqueIcon = UniqueHandle<HandleTraits<HICON, 0, DestroyIcon>>;
// The whole screen's device context, from GetDC(nullptr).
using UniqueScreenDc = UniqueHandle<HandleTraits<HDC, 0, ReleaseScreenDc>>;

}  // namespace halvex
