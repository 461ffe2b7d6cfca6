#include "window/wait_notice_win32.h"

#include "window/dpi_win32.h"
#include "window/form1_layout_win32.h"
#include "window/gdi_handles_win32.h"
#include "core/install_lock.h"
#include "core/shortened_text.h"
#include "platform/win32/utf16_win32.h"

namespace halvex {

namespace {

// How a left-aligned static control without access keys draws its text.
constexpr UINT StaticTextFormat = DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX;

// The shortest the directory is cut to, however small the band: its start
// and its end still tell which one it is.
constexpr std::size_t ShortestShownDirectory = 15;

}  // namespace

std::wstring FittedWaitNotice(const std::string& directory, const std::string& root,
                              std::uint32_t waitMilliseconds, HFONT font, int width, int height) {
  const UniqueScreenDc screen(GetDC(nullptr));
  const HGDIOBJ previous = screen ? SelectObject(screen.Get(), font) : nullptr;
  // Shortened once as every message shows it (the directory may be many
  // thousand characters long), then further from that. LockWaitNotice
  // shortens too, but a text already shorter stays as it is.
  const std::string shown = ShortenedInTheMiddle(directory);
  std::wstring text;
  for (std::size_t length = ShortenedLength;; --length) {
    // Made anew in the same buffer at each length.
    text.clear();
    AppendUtf16(LockWaitNotice(ShortenedInTheMiddle(shown, length), root, waitMilliseconds), text);
    // Nothing to measure with, and so nothing selected: the first length.
    if (!screen) return text;
    if (length <= ShortestShownDirectory) break;
    RECT needed{0, 0, width, 0};
    DrawTextW(screen.Get(), text.c_str(), static_cast<int>(text.size()), &needed,
              StaticTextFormat | DT_CALCRECT);
    if (needed.right <= width && needed.bottom <= height) break;
  }
  if (previous) SelectObject(screen.Get(), previous);
  return text;
}

void PlaceWaitNotice(HWND notice, HFONT font, const std::string& directory,
                     const std::string& root, std::uint32_t waitMilliseconds, UINT dpi) {
  const int width = TwipsToPixels(WaitNoticeBox.width, dpi);
  const int height = TwipsToPixels(WaitNoticeBox.height, dpi);
  SetWindowTextW(notice,
                 FittedWaitNotice(directory, root, waitMilliseconds, font, width, height).c_str());
  PlaceControl(notice, WaitNoticeBox, font, dpi);
}

}  // namespace halvex
