#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "window/form1_controls.h"

namespace halvex {

// The line that tells of a run's wait for another installation, in the
// free band of Form1 between the boxes and the buttons (twips, as the
// control table).
inline constexpr TwipsBox WaitNoticeBox{120, 1890, 4455, 600};

// The wait line for `directory` (LockWaitNotice, with `root` naming an
// empty one), with the directory
// shortened as far as it takes, and no further, for the line, wrapped as a
// left-aligned static control wraps it, to fit `width` by `height`
// pixels in `font`: its end, the bound of the wait, always shows.
std::wstring FittedWaitNotice(const std::string& directory, const std::string& root,
                              std::uint32_t waitMilliseconds, HFONT font, int width, int height);

// Puts the static control `notice` in its band for `dpi`, in `font`, with
// the wait line fitted to it: when the wait starts, and again whenever the
// window's DPI changes.
void PlaceWaitNotice(HWND notice, HFONT font, const std::string& directory,
                     const std::string& root, std::uint32_t waitMilliseconds, UINT dpi);

}  // namespace halvex
