#pragma once

// Form1 as one table: every control with its place and size in twips
// (1440 to the inch, measured from the top left corner of the client
// area), its font and its tab index. The window lays itself out from this
// table at whatever DPI it is shown on.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/install_settings.h"

namespace halvex {

// An ASCII text of the core's as the window's UTF-16 text, made by the
// compiler: the boxes open with the core's own defaults, stored there
// alone.
template <std::size_t Size>
struct WideText {
  wchar_t text[Size];
};
template <std::size_t Size>
constexpr WideText<Size> WidenedAscii(const char (&ascii)[Size]) {
  WideText<Size> wide{};
  for (std::size_t i = 0; i < Size; ++i) wide.text[i] = static_cast<wchar_t>(ascii[i]);
  return wide;
}
template <std::size_t Size>
constexpr bool IsAscii(const char (&text)[Size]) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > 0x7F) return false;
  }
  return true;
}
static_assert(IsAscii(DefaultScilabDir) && IsAscii(DefaultHalvexDir),
              "WidenedAscii widens ASCII only");
inline constexpr WideText DefaultScilabDirText = WidenedAscii(DefaultScilabDir);
inline constexpr WideText DefaultHalvexDirText = WidenedAscii(DefaultHalvexDir);

enum class ControlKind { Label, TextBox, PushButton };

// A stored font: face, size in hundredths of a point, normal weight, ANSI
// character set. Controls without one use the system's message font.
struct StoredFont {
  const wchar_t* face;
  int hundredthsOfPoint;
};

// Defined once, in form1_controls.cpp: the table below holds their
// addresses.
extern const StoredFont MsSansSerif12;
extern const StoredFont MsSansSerif975;
inline constexpr const StoredFont* WindowDefaultFont = nullptr;

// A place and size in twips (a form is far smaller than 32767 twips,
// 22 inches).
struct TwipsBox {
  std::int16_t left, top, width, height;
};

struct ControlRow {
  const wchar_t* name;
  ControlKind kind;
  const wchar_t* text;
  TwipsBox box;  // in the client area
  const StoredFont* font;
  std::uint8_t tabIndex;  // labels keep theirs but never take the focus
  // What a screen reader announces for a control whose caption says
  // nothing; null: the caption (a box takes its label's).
  const wchar_t* accessibleName;
};

// The client area, where it opens on the screen.
inline constexpr TwipsBox Form1ClientBox{2490, 2655, 4680, 3030};

// clang-format off
inline constexpr std::array<ControlRow, 8> Form1Controls{{
  // name         kind                     text                      {left   top  width height} font              tab  accessible name
  {L"Label1",   ControlKind::Label,      L"Scilab Directory",        {120,  120, 1815,  255}, &MsSansSerif12,     3, nullptr},
  {L"Text1",    ControlKind::TextBox,    DefaultScilabDirText.text,  {120,  480, 3975,  375}, &MsSansSerif975,    5, nullptr},
  {L"Command3", ControlKind::PushButton, L"...",                    {4200,  480,  375,  405}, WindowDefaultFont,  2, L"Browse for the Scilab directory"},
  {L"Label2",   ControlKind::Label,      L"Halvex Directory",        {120, 1080, 1815,  255}, &MsSansSerif12,     6, nullptr},
  {L"Text2",    ControlKind::TextBox,    DefaultHalvexDirText.text,  {120, 1440, 3975,  375}, &MsSansSerif975,    4, nullptr},
  {L"Command4", ControlKind::PushButton, L"...",                    {4200, 1440,  375,  405}, WindowDefaultFont,  7, L"Browse for the Halvex directory"},
  {L"Command1", ControlKind::PushButton, L"Install",                   {0, 2520, 2175,  495}, WindowDefaultFont,  0, nullptr},
  {L"Command2", ControlKind::PushButton, L"Cancel",                 {2400, 2520, 2175,  495}, WindowDefaultFont,  1, nullptr},
}};
// clang-format on

// Rows of the table by name, for the handlers.
enum Form1Row : std::size_t {
  Label1,
  Text1,
  Command3,
  Label2,
  Text2,
  Command4,
  Command1,
  Command2
};

// What each row is for, as the code that reads a row names it.
inline constexpr Form1Row ScilabDirectoryBox = Text1;
inline constexpr Form1Row HalvexDirectoryBox = Text2;
inline constexpr Form1Row InstallButton = Command1;
inline constexpr Form1Row CancelButton = Command2;
inline constexpr Form1Row ScilabBrowseButton = Command3;
inline constexpr Form1Row HalvexBrowseButton = Command4;

// Each control's id: clear of the ids that the dialog manager sends for
// Enter and Esc (IDOK, IDCANCEL) and of the other standard ones below 100.
inline constexpr int FirstControlId = 101;
constexpr int ControlId(std::size_t row) { return FirstControlId + static_cast<int>(row); }

// Rows in an order, a byte each (the table has eight).
using Form1RowOrder = std::array<std::uint8_t, Form1Controls.size()>;

// The order in which the controls are created, which is their z-order and
// so the keyboard's tab order: the focusable controls by rising tab index,
// each label directly before the box it names (the row after it), so that
// a screen reader names each box by its label. Worked out by the
// compiler: the exe holds only the order.
constexpr Form1RowOrder CreationOrderOf(
    const std::array<ControlRow, Form1Controls.size()>& controls) {
  int highestTabIndex = 0;
  for (const ControlRow& entry : controls) {
    if (entry.tabIndex > highestTabIndex) highestTabIndex = entry.tabIndex;
  }
  Form1RowOrder order{};
  std::size_t count = 0;
  for (int tabIndex = 0; tabIndex <= highestTabIndex; ++tabIndex) {
    for (std::size_t row = 0; row < controls.size(); ++row) {
      const ControlRow& entry = controls[row];
      if (entry.kind == ControlKind::Label || entry.tabIndex != tabIndex) continue;
      if (row > 0 && controls[row - 1].kind == ControlKind::Label) {
        order[count++] = static_cast<std::uint8_t>(row - 1);
      }
      order[count++] = static_cast<std::uint8_t>(row);
    }
  }
  return order;
}
inline constexpr Form1RowOrder Form1CreationOrder = CreationOrderOf(Form1Controls);

}  // namespace halvex
