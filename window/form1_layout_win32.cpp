#include "window/form1_layout_win32.h"

#include <utility>

#include "window/accessible_name_win32.h"
#include "window/dpi_win32.h"

namespace halvex {

namespace {

const wchar_t* WindowClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label: return L"STATIC";
    case ControlKind::TextBox: return L"EDIT";
    case ControlKind::PushButton: return L"BUTTON";
  }
  return L"STATIC";
}

// Plain text without access keys; single-line boxes that scroll; buttons
// that are neither the default (Enter) nor the cancel (Esc) button.
DWORD StyleOf(ControlKind kind) {
  constexpr DWORD child = WS_CHILD | WS_VISIBLE;
  switch (kind) {
    case ControlKind::Label: return child | SS_LEFT | SS_NOPREFIX;
    case ControlKind::TextBox: return child | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
    case ControlKind::PushButton: return child | WS_TABSTOP | BS_PUSHBUTTON;
  }
  return child;
}

DWORD ExStyleOf(ControlKind kind) { return kind == ControlKind::TextBox ? WS_EX_CLIENTEDGE : 0; }

UniqueFont CreateControlFont(const StoredFont* font, UINT dpi) {
  if (font == WindowDefaultFont) {
    const LOGFONTW message = MessageFont(dpi);
    return UniqueFont(CreateFontIndirectW(&message));
  }
  return UniqueFont(CreateFontW(-MulDiv(font->hundredthsOfPoint, static_cast<int>(dpi), 7200), 0, 0,
                                0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                font->face));
}

HINSTANCE InstanceOf(HWND window) {
  return reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
}

// A box of the client area in pixels at a DPI.
struct PixelBox {
  int left, top, width, height;
};

PixelBox PixelsOf(const TwipsBox& box, UINT dpi) {
  return {TwipsToPixels(box.left, dpi), TwipsToPixels(box.top, dpi),
          TwipsToPixels(box.width, dpi), TwipsToPixels(box.height, dpi)};
}

HWND CreateControlIn(HWND form, ControlKind kind, const wchar_t* text, int id,
                     const PixelBox& place) {
  return CreateWindowExW(ExStyleOf(kind), WindowClassOf(kind), text, StyleOf(kind), place.left,
                         place.top, place.width, place.height, form,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), InstanceOf(form),
                         nullptr);
}

void CreateFonts(UINT dpi, Form1Fonts& fonts) {
  for (std::size_t slot = 0; slot < Form1FontSlots.count; ++slot) {
    fonts[slot] = CreateControlFont(Form1FontSlots.fonts[slot], dpi);
  }
}

}  // namespace

RECT StoredClientRect(UINT dpi) {
  const int left = TwipsToPixels(Form1ClientBox.left, dpi);
  const int top = TwipsToPixels(Form1ClientBox.top, dpi);
  return {left, top, left + TwipsToPixels(Form1ClientBox.width, dpi),
          top + TwipsToPixels(Form1ClientBox.height, dpi)};
}

void PlaceControl(HWND control, const TwipsBox& box, HFONT font, UINT dpi) {
  const PixelBox place = PixelsOf(box, dpi);
  MoveWindow(control, place.left, place.top, place.width, place.height, TRUE);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

HWND CreateControl(HWND form, ControlKind kind, const wchar_t* text, int id) {
  return CreateControlIn(form, kind, text, id, PixelBox{});
}

bool CreateControls(HWND form, UINT dpi, Form1ControlHandles& controls, Form1Fonts& fonts) {
  CreateFonts(dpi, fonts);
  for (const std::size_t row : Form1CreationOrder) {
    const BuiltControl& entry = Form1BuiltControls[row];
    const HWND control =
        CreateControlIn(form, entry.kind, entry.text, ControlId(row), PixelsOf(entry.box, dpi));
    if (!control) return false;
    controls[row] = control;
    // No limit on the length of a directory beyond the control's own.
    if (entry.kind == ControlKind::TextBox) SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
    // Where that fails, a screen reader reads the caption.
    if (entry.accessibleName) SetAccessibleName(control, entry.accessibleName);
    // Not redrawn: the window shows nothing yet.
    SendMessageW(control, WM_SETFONT,
                 reinterpret_cast<WPARAM>(fonts[Form1FontSlots.slotOfRow[row]].Get()), FALSE);
  }
  return true;
}

void LayOut(HWND form, const Form1ControlHandles& controls, UINT dpi, Form1Fonts& fonts) {
  CreateFonts(dpi, fonts);
  for (std::size_t row = 0; row < ControlCount; ++row) {
    PlaceControl(controls[row], Form1BuiltControls[row].box,
                 fonts[Form1FontSlots.slotOfRow[row]].Get(), dpi);
  }
  InvalidateRect(form, nullptr, TRUE);
}

void SetIcons(HWND form, UINT dpi, ProgramIcons& icons) {
  // Shown until the new ones are sent.
  const ProgramIcons previous = std::move(icons);
  HICON big = reinterpret_cast<HICON>(GetClassLongPtrW(form, GCLP_HICON));
  HICON small = reinterpret_cast<HICON>(GetClassLongPtrW(form, GCLP_HICONSM));
  if (dpi != SystemDpi()) {
    icons = LoadProgramIcons(InstanceOf(form), dpi);
    big = icons.bigIcon.Get();
    small = icons.smallIcon.Get();
  }
  SendMessageW(form, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(form, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

HICON ShownIcon(HWND form, WPARAM which, LPARAM dpi) {
  if (const LRESULT own = DefWindowProcW(form, WM_GETICON, which, dpi)) {
    return reinterpret_cast<HICON>(own);
  }
  switch (which) {
    case ICON_BIG: return reinterpret_cast<HICON>(GetClassLongPtrW(form, GCLP_HICON));
    case ICON_SMALL:
    case ICON_SMALL2: return reinterpret_cast<HICON>(GetClassLongPtrW(form, GCLP_HICONSM));
    default: return nullptr;
  }
}

}  // namespace halvex
