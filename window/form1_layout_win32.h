#pragma once

// Form1's controls made from the table (form1_controls.h) and laid out
// at a DPI: their places and sizes from twips, their fonts, and the
// window's icons for that DPI.
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "window/form1_controls.h"
#include "window/gdi_handles_win32.h"
#include "window/program_icon_win32.h"

namespace halvex {

// A fixed border, not resizable; a minimize box but no maximize box.
inline constexpr DWORD Form1Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
inline constexpr DWORD Form1ExStyle = 0;

inline constexpr std::size_t ControlCount = Form1Controls.size();

// Each row's control, by row.
using Form1ControlHandles = std::array<HWND, ControlCount>;

// The table's distinct stored fonts (the message font counts as one), in
// the order they first appear, and which of them each row uses: one font
// for each, shared by its controls, since making a font is much of the
// start-up work.
struct FontSlots {
  std::size_t count = 0;
  std::array<const StoredFont*, ControlCount> fonts{};
  std::array<std::uint8_t, ControlCount> slotOfRow{};  // a slot fits a byte
};

constexpr FontSlots FontSlotsOf(const std::array<ControlRow, ControlCount>& controls) {
  FontSlots slots;
  for (std::size_t row = 0; row < ControlCount; ++row) {
    std::size_t slot = 0;
    while (slot < slots.count && slots.fonts[slot] != controls[row].font) ++slot;
    if (slot == slots.count) slots.fonts[slots.count++] = controls[row].font;
    slots.slotOfRow[row] = static_cast<std::uint8_t>(slot);
  }
  return slots;
}

inline constexpr FontSlots Form1FontSlots = FontSlotsOf(Form1Controls);

// What the window reads of each row as it runs, made by the compiler from
// the table. The rest of a row stays out of the exe: its name is for the
// reader and the tests, its tab index made the creation order, and its
// font is read through Form1FontSlots.
struct BuiltControl {
  ControlKind kind;
  const wchar_t* text;
  TwipsBox box;
  const wchar_t* accessibleName;
};

constexpr std::array<BuiltControl, ControlCount> BuiltControlsOf(
    const std::array<ControlRow, ControlCount>& controls) {
  std::array<BuiltControl, ControlCount> built{};
  for (std::size_t row = 0; row < ControlCount; ++row) {
    const ControlRow& entry = controls[row];
    built[row] = {entry.kind, entry.text, entry.box, entry.accessibleName};
  }
  return built;
}

inline constexpr std::array<BuiltControl, ControlCount> Form1BuiltControls =
    BuiltControlsOf(Form1Controls);

// One owned font for each distinct stored font, at one DPI.
using Form1Fonts = std::array<UniqueFont, Form1FontSlots.count>;

// The client area in screen pixels at `dpi`, where the window opens.
RECT StoredClientRect(UINT dpi);

// Puts `control` in `box` of its window's client area, in pixels at
// `dpi`, and gives it `font`; both redrawn.
void PlaceControl(HWND control, const TwipsBox& box, HFONT font, UINT dpi);

// Creates a control of `kind` in `form`, unplaced, as the table's
// controls of that kind are made. Null, with the system's error number as
// the last error, when it cannot be created.
HWND CreateControl(HWND form, ControlKind kind, const wchar_t* text, int id);

// Creates every control of the table in `form`, in the creation order
// (which is the tab order), each in its place with its font for `dpi`,
// made into `fonts` for the caller to keep while the controls use them.
// False, with the system's error number as the last error, when one
// cannot be created.
bool CreateControls(HWND form, UINT dpi, Form1ControlHandles& controls, Form1Fonts& fonts);

// Places and sizes every control from the table, with fonts for `dpi`
// made into `fonts`: the caller keeps them while the controls use them,
// and has moved the ones it had out beforehand, to let them go only after
// this.
void LayOut(HWND form, const Form1ControlHandles& controls, UINT dpi, Form1Fonts& fonts);

// Gives `form` the program's icons at the sizes for `dpi`. At the system
// DPI they are the class's, loaded once at start for it; only another DPI
// makes icons of the window's own, which it keeps in `icons` while the
// window shows them; the ones `icons` held go once the new ones show.
void SetIcons(HWND form, UINT dpi, ProgramIcons& icons);

// The icon `form` shows as `which` (ICON_BIG, ICON_SMALL or ICON_SMALL2),
// its answer to WM_GETICON: its own, or the class's while it has none,
// which is what Windows draws for it then.
HICON ShownIcon(HWND form, WPARAM which, LPARAM dpi);

}  // namespace halvex
