// Form1 created in this process: its controls and its icons as the user
// sees them at 96, 120, 144 and 192 DPI, what typing and the dialog
// manager's keys do in each kind of control, the DPI it opens at where
// Windows is older (through the DPI services' function lookup), the
// keyboard's tab cycle, the focus kept while another window is active,
// and the window as it waits for another installation: its line, where the
// focus goes and the activation stays, and its cursor. (This program carries the
// program's icon resource too; another process cannot ask a window for its
// icons under Wine.)
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "window/dpi_win32.h"
#include "window/form1_controls.h"
#include "core/install_lock.h"
#include "window/installer_window.h"
#include "platform/platform.h"
#include "window/program_icon.h"
#include "tests/support/test_files.h"
#include "platform/win32/utf16_win32.h"

namespace halvex::testing {
namespace {

// The DPIs the layout is checked at, and each one's column in the tables
// below. 120 and 192 tell 9.75 pt from 10 pt, which 96 and 144 do not.
constexpr UINT Dpis[] = {96, 120, 144, 192};

std::size_t ColumnOf(UINT dpi) {
  for (std::size_t column = 0; column < std::size(Dpis); ++column) {
    if (Dpis[column] == dpi) return column;
  }
  ADD_FAILURE() << "no column for " << dpi << " DPI";
  return 0;
}

struct ExpectedFont {
  const wchar_t* face;  // null: the system's message font
  int height[std::size(Dpis)];
};

constexpr ExpectedFont LabelFont{L"MS Sans Serif", {-16, -20, -24, -32}};  // 12 pt
constexpr ExpectedFont BoxFont{L"MS Sans Serif", {-13, -16, -20, -26}};    // 9.75 pt
constexpr ExpectedFont MessageFont{nullptr, {}};

struct ExpectedControl {
  const wchar_t* name;
  const wchar_t* className;
  const wchar_t* text;
  RECT at[std::size(Dpis)];  // left, top, right, bottom in the form's client area
  ExpectedFont font;
};

// clang-format off
const ExpectedControl Controls[] = {
  //                                                                    at 96                 at 120                at 144                at 192
  {L"Label1",   L"Static", L"Scilab Directory",       {{8, 8, 129, 25},     {10, 10, 161, 31},    {12, 12, 194, 38},    {16, 16, 258, 50}},    LabelFont},
  {L"Text1",    L"Edit",   L"C:\\scilab\\scilab-2.6", {{8, 32, 273, 57},    {10, 40, 341, 71},    {12, 48, 410, 86},    {16, 64, 546, 114}},   BoxFont},
  {L"Command3", L"Button", L"...",                    {{280, 32, 305, 59},  {350, 40, 381, 74},   {420, 48, 458, 89},   {560, 64, 610, 118}},  MessageFont},
  {L"Label2",   L"Static", L"Halvex Directory",       {{8, 72, 129, 89},    {10, 90, 161, 111},   {12, 108, 194, 134},  {16, 144, 258, 178}},  LabelFont},
  {L"Text2",    L"Edit",   L"C:\\scilab\\halvex",     {{8, 96, 273, 121},   {10, 120, 341, 151},  {12, 144, 410, 182},  {16, 192, 546, 242}},  BoxFont},
  {L"Command4", L"Button", L"...",                    {{280, 96, 305, 123}, {350, 120, 381, 154}, {420, 144, 458, 185}, {560, 192, 610, 246}}, MessageFont},
  {L"Command1", L"Button", L"Install",                {{0, 168, 145, 201},  {0, 210, 181, 251},   {0, 252, 218, 302},   {0, 336, 290, 402}},   MessageFont},
  {L"Command2", L"Button", L"Cancel",                 {{160, 168, 305, 201}, {200, 210, 381, 251}, {240, 252, 458, 302}, {320, 336, 610, 402}}, MessageFont},
};
// clang-format on

std::wstring TextOf(HWND window) {
  wchar_t text[512];
  return std::wstring(text, static_cast<size_t>(GetWindowTextW(window, text, 512)));
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256];
  return std::wstring(name, static_cast<size_t>(GetClassNameW(window, name, 256)));
}

RECT ClientRectIn(HWND parent, HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::string Describe(const RECT& rect) {
  return "{" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
         std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + "}";
}

LOGFONTW SystemMessageFont(UINT dpi) {
  using ForDpi = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
  const auto forDpi = reinterpret_cast<ForDpi>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  EXPECT_TRUE(forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi));
  return metrics.lfMessageFont;
}

class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    BeforeCreatingTheWindow();
    form_ = CreateForm1(GetModuleHandleW(nullptr));
    ASSERT_NE(form_, nullptr);
    ShowWindow(form_, SW_SHOWNORMAL);
    SetForegroundWindow(form_);
    Pump();
  }

  void TearDown() override {
    if (IsWindow(form_)) DestroyWindow(form_);
    Pump();
  }

  virtual void BeforeCreatingTheWindow() {}

  // Handles what is queued, as the program's message loop does.
  void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;
      if (!IsWindow(form_) || !IsDialogMessageW(form_, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  }

  HWND Control(size_t row) const { return GetDlgItem(form_, ControlId(row)); }

  std::wstring NameOf(HWND control) const {
    for (size_t row = 0; row < Form1Controls.size(); ++row) {
      if (Control(row) == control) return Form1Controls[row].name;
    }
    return control == form_ ? L"Form1" : control ? L"(another window)" : L"(none)";
  }

  // One Tab (or Shift+Tab) key press on the focused control, through the
  // dialog manager as in the program's message loop.
  void PressTab(bool shift) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0x000F0001, 0, {}};
    EXPECT_TRUE(IsDialogMessageW(form_, &tab));
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    Pump();
  }

  void ExpectControlsAt(UINT dpi) {
    for (size_t row = 0; row < Form1Controls.size(); ++row) {
      const ExpectedControl& expected = Controls[row];
      SCOPED_TRACE(::testing::Message() << "control " << expected.name);
      const HWND control = Control(row);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(std::wstring(Form1Controls[row].name), expected.name);
      EXPECT_EQ(ClassOf(control), expected.className);
      EXPECT_EQ(TextOf(control), expected.text);
      EXPECT_TRUE(IsWindowVisible(control));
      EXPECT_TRUE(IsWindowEnabled(control));
      EXPECT_EQ(Describe(ClientRectIn(form_, control)), Describe(expected.at[ColumnOf(dpi)]));

      LOGFONTW font{};
      const auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
      ASSERT_NE(handle, nullptr);
      ASSERT_EQ(GetObjectW(handle, sizeof font, &font), static_cast<int>(sizeof font));
      if (expected.font.face) {
        EXPECT_EQ(std::wstring(font.lfFaceName), expected.font.face);
        EXPECT_EQ(font.lfHeight, expected.font.height[ColumnOf(dpi)]);
        EXPECT_EQ(font.lfWeight, FW_NORMAL);
        EXPECT_EQ(font.lfCharSet, ANSI_CHARSET);
        EXPECT_FALSE(font.lfItalic || font.lfUnderline || font.lfStrikeOut);
      } else {
        const LOGFONTW message = SystemMessageFont(dpi);
        EXPECT_EQ(std::wstring(font.lfFaceName), message.lfFaceName);
        EXPECT_NE(std::wstring(font.lfFaceName), L"System");
        EXPECT_EQ(font.lfHeight, message.lfHeight);
        EXPECT_EQ(font.lfWeight, message.lfWeight);
      }
    }
  }

  SIZE ClientSize() const {
    RECT client;
    GetClientRect(form_, &client);
    return {client.right, client.bottom};
  }

  // What Windows sends when the window moves to a monitor of `dpi`: the
  // new DPI and a window rectangle for it. Returns that rectangle.
  RECT MoveToMonitorOf(UINT dpi) {
    RECT suggested{100, 100, 100 + MulDiv(312, static_cast<int>(dpi), 96),
                   100 + MulDiv(202, static_cast<int>(dpi), 96)};
    AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongW(form_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(form_, GWL_EXSTYLE)));
    SendMessageW(form_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    Pump();
    return suggested;
  }

  HWND form_ = nullptr;
};

TEST_F(Form1Test, WindowHasItsTitleAFixedBorderAndTheClientAreaOfTheTable) {
  ASSERT_EQ(DpiOfWindow(form_), 96u) << "this test expects the prefix at 96 DPI";
  wchar_t className[64];
  GetClassNameW(form_, className, 64);
  EXPECT_STREQ(className, Form1ClassName);
  EXPECT_EQ(TextOf(form_), L"Halvex Setup");
  const auto style = static_cast<DWORD>(GetWindowLongW(form_, GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u) << "resizable";
  EXPECT_EQ(ClientSize().cx, 312);
  EXPECT_EQ(ClientSize().cy, 202);
  POINT origin{0, 0};
  ClientToScreen(form_, &origin);
  EXPECT_EQ(origin.x, 166);  // 2490 twips
  EXPECT_EQ(origin.y, 177);  // 2655 twips
}

TEST_F(Form1Test, ControlsAt96Dpi) {
  ASSERT_EQ(DpiOfWindow(form_), 96u) << "this test expects the prefix at 96 DPI";
  ExpectControlsAt(96);
}

// The fallback where GetDpiForWindow is missing (Windows 8.1 to 10 1511):
// the DPI of the window's monitor, with shcore taken from System32.
TEST_F(Form1Test, MonitorDpiIsTheWindowsDpiAndShcoreComesFromSystem32) {
  EXPECT_EQ(MonitorDpiOfWindow(form_), DpiOfWindow(form_));
  const HMODULE shcore = GetModuleHandleW(L"shcore.dll");
  ASSERT_NE(shcore, nullptr);
  wchar_t loaded[MAX_PATH], system[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(shcore, loaded, MAX_PATH), 0u);
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  EXPECT_EQ(_wcsicmp(loaded, (std::wstring(system) + L"\\shcore.dll").c_str()), 0)
      << FromUtf16(loaded);
}

// --- Older Windows --------------------------------------------------------

// A Windows as the DPI services find it: which of the functions that
// newer systems bring it has, and what they answer for Form1.
struct OlderWindowsCase {
  const char* name;
  UINT windowDpi;   // GetDpiForWindow's answer (Windows 10 1607); 0: no such function
  bool hasShcore;   // GetDpiForMonitor (Windows 8.1)
  UINT monitorDpi;  // its answer for the window's monitor; 0: it fails
  UINT laidOutAt;   // the DPI the window is to be laid out for
  SIZE client;      // 4680 by 3030 twips at that DPI
};

const OlderWindowsCase* olderWindows = nullptr;

UINT WINAPI DpiForWindowAsOlderWindows(HWND) { return olderWindows->windowDpi; }

HRESULT WINAPI DpiForMonitorAsOlderWindows(HMONITOR monitor, int, UINT* dpiX, UINT* dpiY) {
  if (!monitor || !olderWindows->monitorDpi) return E_INVALIDARG;
  *dpiX = *dpiY = olderWindows->monitorDpi;
  return S_OK;
}

// What the DPI services find on the Windows of `olderWindows`: the
// functions for one DPI of user32 come with GetDpiForWindow (the real
// ones, beside a GetDpiForWindow of the case's answer).
FARPROC LookUpAsOlderWindows(const wchar_t* library, const char* name) {
  const auto asFarProc = [](auto function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
  };
  if (_wcsicmp(library, L"shcore.dll") == 0) {
    return olderWindows->hasShcore && strcmp(name, "GetDpiForMonitor") == 0
               ? asFarProc(&DpiForMonitorAsOlderWindows)
               : nullptr;
  }
  if (!olderWindows->windowDpi) return nullptr;
  if (strcmp(name, "GetDpiForWindow") == 0) return asFarProc(&DpiForWindowAsOlderWindows);
  return GetProcAddress(GetModuleHandleW(library), name);
}

class Form1OnOlderWindows : public Form1Test,
                            public ::testing::WithParamInterface<OlderWindowsCase> {
 protected:
  void BeforeCreatingTheWindow() override {
    olderWindows = &GetParam();
    SetDpiFunctionLookup(&LookUpAsOlderWindows);
  }
  void TearDown() override {
    Form1Test::TearDown();
    SetDpiFunctionLookup(nullptr);
    olderWindows = nullptr;
  }
};

TEST_P(Form1OnOlderWindows, OpensLaidOutAtTheDpiTheSystemGivesForItsWindowOrMonitor) {
  const OlderWindowsCase& windows = GetParam();
  ASSERT_EQ(SystemDpi(), 96u) << "this test expects the prefix at 96 DPI";
  EXPECT_EQ(DpiOfWindow(form_), windows.laidOutAt);
  EXPECT_EQ(ClientSize().cx, windows.client.cx);
  // Wine draws the title bar at the prefix's DPI, whatever GetDpiForWindow
  // answers: a window sized for another DPI's title bar has a client area
  // a few pixels taller or shorter there.
  if (!windows.windowDpi || windows.windowDpi == SystemDpi()) {
    EXPECT_EQ(ClientSize().cy, windows.client.cy);
  }
  for (size_t row = 0; row < Form1Controls.size(); ++row) {
    const ExpectedControl& expected = Controls[row];
    SCOPED_TRACE(::testing::Message() << "control " << expected.name);
    EXPECT_EQ(Describe(ClientRectIn(form_, Control(row))),
              Describe(expected.at[ColumnOf(windows.laidOutAt)]));
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(Control(row), WM_GETFONT, 0, 0));
    ASSERT_EQ(GetObjectW(handle, sizeof font, &font), static_cast<int>(sizeof font));
    if (expected.font.face) {
      EXPECT_EQ(font.lfHeight, expected.font.height[ColumnOf(windows.laidOutAt)]);
    } else {
      // The message font for that DPI where the system gives it, else
      // the system DPI's, scaled.
      const int height = windows.windowDpi ? SystemMessageFont(windows.laidOutAt).lfHeight
                                           : MulDiv(SystemMessageFont(96).lfHeight,
                                                    static_cast<int>(windows.laidOutAt), 96);
      EXPECT_EQ(font.lfHeight, height);
    }
  }
  // The title bar's icon at its size for that DPI.
  ICONINFO icon{};
  ASSERT_TRUE(
      GetIconInfo(reinterpret_cast<HICON>(SendMessageW(form_, WM_GETICON, ICON_SMALL, 0)), &icon));
  BITMAP colour{};
  GetObjectW(icon.hbmColor, sizeof colour, &colour);
  DeleteObject(icon.hbmColor);
  DeleteObject(icon.hbmMask);
  EXPECT_EQ(colour.bmWidth, MulDiv(16, static_cast<int>(windows.laidOutAt), 96));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Systems, Form1OnOlderWindows,
    ::testing::Values(
        //               name                              window DPI  shcore  monitor DPI  laid out at  client
        OlderWindowsCase{"Windows10Version1607",           96,         true,   144,         96,          {312, 202}},
        OlderWindowsCase{"Windows10Version1607At120",      120,        true,   144,         120,         {390, 253}},
        OlderWindowsCase{"Windows81To10Version1511",       0,          true,   144,         144,         {468, 303}},
        OlderWindowsCase{"Windows81MonitorDpiUnknown",     0,          true,   0,           96,          {312, 202}},
        OlderWindowsCase{"Windows7",                       0,          false,  144,         96,          {312, 202}}),
    [](const ::testing::TestParamInfo<OlderWindowsCase>& tested) {
      return std::string(tested.param.name);
    });
// clang-format on

struct DpiCase {
  UINT dpi;
  SIZE client;  // 4680 by 3030 twips
};

class Form1AtDpi : public Form1Test, public ::testing::WithParamInterface<DpiCase> {};

TEST_P(Form1AtDpi, ControlsAfterTheDpiChanges) {
  const DpiCase& at = GetParam();
  const RECT suggested = MoveToMonitorOf(at.dpi);

  RECT window;
  GetWindowRect(form_, &window);
  EXPECT_EQ(Describe(window), Describe(suggested));
  EXPECT_EQ(ClientSize().cx, at.client.cx);
  EXPECT_EQ(ClientSize().cy, at.client.cy);
  ExpectControlsAt(at.dpi);
}

INSTANTIATE_TEST_SUITE_P(Dpis, Form1AtDpi,
                         ::testing::Values(DpiCase{120, {390, 253}}, DpiCase{144, {468, 303}},
                                           DpiCase{192, {624, 404}}),
                         [](const ::testing::TestParamInfo<DpiCase>& tested) {
                           return std::to_string(tested.param.dpi);
                         });

// One font for each stored font, shared by its controls; a DPI change
// makes new ones and deletes the old, each once.
TEST_F(Form1Test, ControlsShareOneFontForEachStoredFontAndTheOldOnesGoWithADpiChange) {
  const auto fontsByStoredFont = [&] {
    std::vector<std::pair<const StoredFont*, HFONT>> fonts;
    for (size_t row = 0; row < Form1Controls.size(); ++row) {
      SCOPED_TRACE(::testing::Message() << "control " << Controls[row].name);
      const auto handle = reinterpret_cast<HFONT>(SendMessageW(Control(row), WM_GETFONT, 0, 0));
      bool seen = false;
      for (const auto& [stored, font] : fonts) {
        if (stored == Form1Controls[row].font) {
          EXPECT_EQ(handle, font);
          seen = true;
        } else {
          EXPECT_NE(handle, font);
        }
      }
      if (!seen) fonts.emplace_back(Form1Controls[row].font, handle);
    }
    return fonts;
  };
  const auto before = fontsByStoredFont();
  EXPECT_EQ(before.size(), 3u);  // two stored fonts and the message font
  MoveToMonitorOf(144);
  const auto after = fontsByStoredFont();
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [stored, font] : before) EXPECT_EQ(GetObjectType(font), 0u) << "not deleted";
  for (const auto& [stored, font] : after)
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
}

TEST_F(Form1Test, ControlIdsAreUniqueAndNotTheDialogManagersOkAndCancel) {
  std::vector<int> ids;
  for (HWND child = GetWindow(form_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    EXPECT_NE(id, IDOK) << "Enter would press it";
    EXPECT_NE(id, IDCANCEL) << "Esc would press it";
    for (const int earlier : ids) EXPECT_NE(id, earlier);
    ids.push_back(id);
  }
  EXPECT_EQ(ids.size(), Form1Controls.size());
}

TEST_F(Form1Test, EachLabelStandsDirectlyBeforeItsBoxInTheZOrder) {
  std::vector<std::wstring> order;
  for (HWND child = GetWindow(form_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    order.push_back(NameOf(child));
  }
  const std::vector<std::wstring> expected{L"Command1", L"Command2", L"Command3", L"Label2",
                                           L"Text2",    L"Label1",   L"Text1",    L"Command4"};
  EXPECT_EQ(order, expected);
}

TEST_F(Form1Test, TabCycleStartsOnInstallAndGoesAround) {
  EXPECT_EQ(NameOf(GetFocus()), L"Command1");
  const std::vector<std::wstring> cycle{L"Command2", L"Command3", L"Text2",   L"Text1",
                                        L"Command4", L"Command1", L"Command2"};
  for (const std::wstring& next : cycle) {
    PressTab(false);
    EXPECT_EQ(NameOf(GetFocus()), next);
  }
  const std::vector<std::wstring> backwards{L"Command1", L"Command4", L"Text1",   L"Text2",
                                            L"Command3", L"Command2", L"Command1"};
  for (const std::wstring& previous : backwards) {
    PressTab(true);
    EXPECT_EQ(NameOf(GetFocus()), previous);
  }
}

TEST_F(Form1Test, TabbingIntoABoxSelectsAllOfItsText) {
  for (int i = 0; i < 3; ++i) PressTab(false);
  ASSERT_EQ(NameOf(GetFocus()), L"Text2");
  DWORD start = 1, end = 0;
  SendMessageW(Control(Text2), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, wcslen(L"C:\\scilab\\halvex"));
}

TEST_F(Form1Test, BoxesAreNotLimitedInLength) {
  for (const size_t row : {Text1, Text2}) {
    EXPECT_EQ(SendMessageW(Control(row), EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
  }
}

// What the dialog manager learns of a control (WM_GETDLGCODE): which keys
// it keeps and whether it is a push button, the default one or another.
UINT DialogCodeOf(HWND control) {
  return static_cast<UINT>(SendMessageW(control, WM_GETDLGCODE, 0, 0));
}

// Typing into the focused box, one character at a time as the keyboard
// sends them.
void Type(HWND box, const std::wstring& text) {
  for (const wchar_t character : text) SendMessageW(box, WM_CHAR, character, 1);
}

TEST_F(Form1Test, BoxesTakeTypingOnOneLineThatScrollsPastTheirWidth) {
  // Longer than the box is wide, of the characters a directory holds.
  std::wstring typed = L"D:\\Program Files (x86)\\";
  while (typed.size() < 300) typed += L"Scilab-2.6 halvex_toolbox 0123456789\\";
  for (const size_t row : {ScilabDirectoryBox, HalvexDirectoryBox}) {
    SCOPED_TRACE(::testing::Message() << "box " << Controls[row].name);
    const HWND box = Control(row);
    SetFocus(box);
    SendMessageW(box, EM_SETSEL, 0, -1);
    Type(box, typed);
    EXPECT_EQ(TextOf(box), typed) << "not all of the typing was taken, or not as typed";
    EXPECT_EQ(SendMessageW(box, EM_GETLINECOUNT, 0, 0), 1) << "wrapped onto more lines";
    Type(box, L"\r");
    EXPECT_EQ(TextOf(box), typed) << "Enter went into the box";
    EXPECT_EQ(SendMessageW(box, EM_GETPASSWORDCHAR, 0, 0), 0) << "typing is hidden";
    // Tab and Enter are the dialog manager's, not the box's.
    EXPECT_EQ(DialogCodeOf(box) & (DLGC_WANTALLKEYS | DLGC_WANTTAB), 0u);
    EXPECT_NE(DialogCodeOf(box) & DLGC_WANTCHARS, 0u);

    // The text starts at the box's left, inside a sunken edge.
    SetWindowTextW(box, Controls[row].text);
    SendMessageW(box, EM_SETSEL, 0, 0);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
    RECT client, window;
    GetClientRect(box, &client);
    const auto first = static_cast<LRESULT>(SendMessageW(box, EM_POSFROMCHAR, 0, 0));
    EXPECT_LT(static_cast<short>(LOWORD(first)), client.right / 8) << "not aligned left";
    GetWindowRect(box, &window);
    EXPECT_EQ((window.right - window.left) - client.right, 2 * GetSystemMetrics(SM_CXEDGE))
        << "no sunken edge";
    EXPECT_EQ((window.bottom - window.top) - client.bottom, 2 * GetSystemMetrics(SM_CYEDGE))
        << "no sunken edge";
  }
}

TEST_F(Form1Test, ButtonsArePushButtonsAndNoneIsTheDefault) {
  for (const size_t row : {InstallButton, CancelButton, ScilabBrowseButton, HalvexBrowseButton}) {
    SCOPED_TRACE(::testing::Message() << "button " << Controls[row].name);
    const UINT code = DialogCodeOf(Control(row));
    EXPECT_NE(code & DLGC_UNDEFPUSHBUTTON, 0u) << "not a push button";
    EXPECT_EQ(code & (DLGC_DEFPUSHBUTTON | DLGC_RADIOBUTTON), 0u) << "the default button";
  }
}

// The columns of `label`'s client area that hold a drawn pixel, on the
// window's own background: the first and one past the last.
std::pair<LONG, LONG> DrawnColumnsOf(HWND label) {
  RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  RECT client;
  GetClientRect(label, &client);
  const HDC dc = GetDC(label);
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  LONG first = client.right, end = 0;
  for (LONG x = 0; x < client.right; ++x) {
    for (LONG y = 0; y < client.bottom; ++y) {
      if (GetPixel(dc, x, y) != background) {
        first = std::min(first, x);
        end = x + 1;
        break;
      }
    }
  }
  ReleaseDC(label, dc);
  return {first, end};
}

// How wide `text` is in `label`'s font, drawn with `format`.
LONG TextWidthIn(HWND label, const std::wstring& text, UINT format) {
  const HDC dc = GetDC(label);
  const HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT needed{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, format | DT_CALCRECT);
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  return needed.right;
}

// A label's text is shown as it stands, from the label's left: an
// ampersand in it is drawn, not taken as the mark of an access key.
TEST_F(Form1Test, LabelsShowTheirTextAsItStandsFromTheLeft) {
  for (const size_t row : {Label1, Label2}) {
    SCOPED_TRACE(::testing::Message() << "label " << Controls[row].name);
    const HWND label = Control(row);
    EXPECT_NE(DialogCodeOf(label) & DLGC_STATIC, 0u);
    EXPECT_LE(DrawnColumnsOf(label).first, 4) << "the text does not start at the label's left";

    const std::wstring ampersands(12, L'&');
    SetWindowTextW(label, ampersands.c_str());
    const LONG asItStands = TextWidthIn(label, ampersands, DT_LEFT | DT_NOPREFIX);
    const LONG asAccessKeys = TextWidthIn(label, ampersands, DT_LEFT);
    ASSERT_GT(asItStands, asAccessKeys + 8);
    EXPECT_GT(DrawnColumnsOf(label).second, asAccessKeys + 4) << "half the ampersands are gone";
  }
}

TEST_F(Form1Test, FocusComesBackToWhereItWasAfterAnotherWindowWasActive) {
  SetFocus(Control(Text2));
  const HWND other = CreateWindowExW(0, L"STATIC", L"another window", WS_POPUP | WS_VISIBLE, 0, 0,
                                     50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetActiveWindow(other);
  Pump();
  ASSERT_EQ(GetActiveWindow(), other);
  SetActiveWindow(form_);
  Pump();
  EXPECT_EQ(NameOf(GetFocus()), L"Text2");
  DestroyWindow(other);
}

// --- The wait for another installation --------------------------------------

// A window of the test's own that runs a check when its message comes.
// Posted behind a click on Install, the message is handled by the run's
// wait for another installation, which answers the window's messages
// meanwhile: the check sees the window as it waits.
class Probe {
 public:
  explicit Probe(std::function<void()> check) : check_(std::move(check)) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = ClassName;
    RegisterClassW(&windowClass);  // or registered by an earlier probe
    window_ = CreateWindowExW(0, ClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(window_, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~Probe() { DestroyWindow(window_); }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  void Post() const { PostMessageW(window_, WM_APP, 0, 0); }

 private:
  static constexpr wchar_t ClassName[] = L"HalvexForm1TestProbe";

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
      if (auto* probe = reinterpret_cast<Probe*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        probe->check_();
      }
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  std::function<void()> check_;
};

struct WaitCase {
  const char* name;
  UINT dpi;                   // the window's when the wait starts
  std::vector<UINT> movesTo;  // the DPIs it is moved to during the wait
};

class Form1Waiting : public Form1Test, public ::testing::WithParamInterface<WaitCase> {
 protected:
  // The wait line lies wholly in the client area, between the boxes and
  // the buttons, in the buttons' font; wrapped as the control wraps it, all
  // of it shows, down to the bound at its end; and it names the directory
  // by its start and its end.
  void ExpectWaitLineInItsBand(const std::string& directory, UINT dpi) {
    SCOPED_TRACE(::testing::Message() << "at " << dpi << " DPI");
    const HWND notice = GetDlgItem(form_, Form1WaitNoticeId);
    ASSERT_NE(notice, nullptr) << "no wait line";
    EXPECT_TRUE(IsWindowVisible(notice));
    const RECT at = ClientRectIn(form_, notice);
    const RECT text2 = ClientRectIn(form_, Control(Text2));
    const RECT command4 = ClientRectIn(form_, Control(Command4));
    const RECT command1 = ClientRectIn(form_, Control(Command1));
    const RECT command2 = ClientRectIn(form_, Control(Command2));
    EXPECT_GE(at.left, 0) << Describe(at);
    EXPECT_LE(at.right, ClientSize().cx) << Describe(at);
    EXPECT_GE(at.top, std::max(text2.bottom, command4.bottom)) << Describe(at);
    EXPECT_LE(at.bottom, std::min(command1.top, command2.top)) << Describe(at);

    const auto font = reinterpret_cast<HFONT>(SendMessageW(notice, WM_GETFONT, 0, 0));
    EXPECT_EQ(font, reinterpret_cast<HFONT>(SendMessageW(Control(Command1), WM_GETFONT, 0, 0)))
        << "not the buttons' font";
    ASSERT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT)) << "no font";
    const std::wstring text = TextOf(notice);
    const HDC dc = GetDC(notice);
    const HGDIOBJ previous = SelectObject(dc, font);
    RECT needed{0, 0, at.right - at.left, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, previous);
    ReleaseDC(notice, dc);
    EXPECT_LE(needed.right, at.right - at.left) << "wider than its place";
    EXPECT_LE(needed.bottom, at.bottom - at.top) << "its end is hidden";

    const std::string shown = FromUtf16(text);
    const std::string opening = "Waiting for another installation into \"";
    const std::string closing = "\" to finish (at most 30 seconds)\xE2\x80\xA6";
    ASSERT_GT(shown.size(), opening.size() + closing.size()) << shown;
    EXPECT_EQ(shown.substr(0, opening.size()), opening) << shown;
    EXPECT_EQ(shown.substr(shown.size() - closing.size()), closing) << shown;
    const std::string named =
        shown.substr(opening.size(), shown.size() - opening.size() - closing.size());
    const std::size_t cut = named.find("\xE2\x80\xA6");
    ASSERT_NE(cut, std::string::npos) << shown;
    const std::string start = named.substr(0, cut);
    const std::string end = named.substr(cut + 3);
    EXPECT_FALSE(start.empty() || end.empty()) << shown;
    EXPECT_EQ(directory.substr(0, start.size()), start) << shown;
    EXPECT_EQ(directory.substr(directory.size() - end.size()), end) << shown;
  }
};

TEST_P(Form1Waiting, WaitLineForALongDirectoryLiesWhollyAboveTheButtons) {
  const WaitCase& wait = GetParam();
  ASSERT_EQ(DpiOfWindow(form_), 96u) << "this test expects the prefix at 96 DPI";
  ScratchDirectory scratch;
  ASSERT_LT(scratch.Path().size(), 150u);
  const std::string directory = scratch / std::string(199 - scratch.Path().size(), 'd');
  ASSERT_EQ(directory.size(), 200u);
  MakeDirectory(directory);
  // Another installation, this test, holds the directory.
  const InstallLock holder(directory, 0, SystemFileSystem(), SystemLockFiles(), nullptr,
                           SystemClock());
  ASSERT_TRUE(holder.Taken());
  if (wait.dpi != 96) MoveToMonitorOf(wait.dpi);
  SetWindowTextW(Control(Text2), ToUtf16(directory).c_str());

  std::size_t checked = 0;
  const Probe probe([&] {
    ExpectWaitLineInItsBand(directory, wait.dpi);
    ++checked;
    for (const UINT dpi : wait.movesTo) {
      MoveToMonitorOf(dpi);
      ExpectWaitLineInItsBand(directory, dpi);
      ++checked;
    }
    // Cancel, which ends the wait and the window.
    SendMessageW(form_, WM_COMMAND, MAKEWPARAM(ControlId(Command2), BN_CLICKED), 0);
  });
  PostMessageW(form_, WM_COMMAND, MAKEWPARAM(ControlId(Command1), BN_CLICKED), 0);
  probe.Post();
  Pump();
  EXPECT_EQ(checked, 1 + wait.movesTo.size()) << "the window never waited";
  EXPECT_FALSE(IsWindow(form_)) << "Cancel did not end the wait";
  EXPECT_EQ(DirectoryEntries(directory), std::vector<std::string>{InstallLockName});
}

INSTANTIATE_TEST_SUITE_P(Dpis, Form1Waiting,
                         ::testing::Values(WaitCase{"At96", 96, {}}, WaitCase{"At144", 144, {}},
                                           WaitCase{"MovedTo144WhileWaiting", 96, {144}},
                                           WaitCase{
                                               "MovedTo144AndBackWhileWaiting", 96, {144, 96}}),
                         [](const ::testing::TestParamInfo<WaitCase>& tested) {
                           return std::string(tested.param.name);
                         });

// The window as it waits, on what its user does meanwhile: another
// installation, this test, holds the Halvex box's directory, and `during`
// runs once the wait has begun; Cancel then ends the wait and the window.
class Form1WaitingWindow : public Form1Test {
 protected:
  // False: the window never waited, or Cancel did not end it.
  bool WaitWith(const std::function<void()>& during) {
    ScratchDirectory scratch;
    const std::string directory = scratch / "toolbox";
    MakeDirectory(directory);
    const InstallLock holder(directory, 0, SystemFileSystem(), SystemLockFiles(), nullptr,
                             SystemClock());
    if (!holder.Taken()) return false;
    SetWindowTextW(Control(Text2), ToUtf16(directory).c_str());
    bool waited = false;
    const Probe probe([&] {
      waited = GetDlgItem(form_, Form1WaitNoticeId) != nullptr;
      during();
      SendMessageW(form_, WM_COMMAND, MAKEWPARAM(ControlId(Command2), BN_CLICKED), 0);
    });
    PostMessageW(form_, WM_COMMAND, MAKEWPARAM(ControlId(Command1), BN_CLICKED), 0);
    probe.Post();
    Pump();
    return waited && !IsWindow(form_);
  }

  std::wstring ActiveName(HWND other) const {
    const HWND active = GetActiveWindow();
    return active == other ? L"the other window" : NameOf(active);
  }
};

// The user switched to another program before the run began to wait: the
// wait leaves that program active, and the focus is on Cancel, the one way
// out, once the user comes back.
TEST_F(Form1WaitingWindow, LeavesTheWindowTheUserSwitchedToActiveAndHasCancelFocusedOnReturn) {
  SetFocus(Control(Text2));
  const HWND other = CreateWindowExW(0, L"STATIC", L"another window", WS_POPUP | WS_VISIBLE, 0, 0,
                                     50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetActiveWindow(other);
  Pump();
  ASSERT_EQ(ActiveName(other), L"the other window");

  std::wstring activeWhileWaiting, focusOnReturn;
  EXPECT_TRUE(WaitWith([&] {
    activeWhileWaiting = ActiveName(other);
    SetActiveWindow(form_);
    focusOnReturn = NameOf(GetFocus());
  }));
  EXPECT_EQ(activeWhileWaiting, L"the other window") << "the wait took the activation";
  EXPECT_EQ(focusOnReturn, L"Command2");
  DestroyWindow(other);
}

// The cursor over each part of the waiting window, asked for as Windows
// asks at each move of the pointer: of the control there that takes the
// mouse (a disabled one or a label does not: the window answers for it),
// with the part that its hit test names.
struct CursorCase {
  const char* name;
  const wchar_t* control;  // under the pointer, at its centre; null: the title bar
  const wchar_t* cursor;
};

class Form1WaitCursor : public Form1WaitingWindow,
                        public ::testing::WithParamInterface<CursorCase> {
 protected:
  std::wstring CursorAt(POINT screen) const {
    POINT client = screen;
    ScreenToClient(form_, &client);
    HWND under = ChildWindowFromPointEx(form_, client, CWP_SKIPDISABLED | CWP_SKIPINVISIBLE);
    if (!under) under = form_;
    LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit == HTTRANSPARENT) {  // a label: the window behind it answers
      under = form_;
      hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    }
    SetCursor(LoadCursorW(nullptr, IDC_CROSS));
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                 MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
    const HCURSOR shown = GetCursor();
    if (shown == LoadCursorW(nullptr, IDC_WAIT)) return L"wait";
    if (shown == LoadCursorW(nullptr, IDC_ARROW)) return L"arrow";
    return L"(another cursor)";
  }

  POINT PointOf(const wchar_t* name) const {
    RECT rect{};
    if (!name) {
      GetWindowRect(form_, &rect);
      POINT corner{0, 0};
      ClientToScreen(form_, &corner);
      return {(rect.left + rect.right) / 2, (rect.top + corner.y) / 2};
    }
    for (size_t row = 0; row < Form1Controls.size(); ++row) {
      if (Form1Controls[row].name == std::wstring(name)) GetWindowRect(Control(row), &rect);
    }
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
};

TEST_P(Form1WaitCursor, IsTheWaitCursorOverAllButCancelAndTheTitleBar) {
  std::wstring shown;
  EXPECT_TRUE(WaitWith([&] { shown = CursorAt(PointOf(GetParam().control)); }));
  EXPECT_EQ(shown, GetParam().cursor);
}

INSTANTIATE_TEST_SUITE_P(Parts, Form1WaitCursor,
                         ::testing::Values(CursorCase{"ScilabLabel", L"Label1", L"wait"},
                                           CursorCase{"GreyedBox", L"Text2", L"wait"},
                                           CursorCase{"GreyedBrowseButton", L"Command3", L"wait"},
                                           CursorCase{"GreyedInstall", L"Command1", L"wait"},
                                           CursorCase{"Cancel", L"Command2", L"arrow"},
                                           CursorCase{"TitleBar", nullptr, L"arrow"}),
                         [](const ::testing::TestParamInfo<CursorCase>& tested) {
                           return std::string(tested.param.name);
                         });

// --- The window's icons ------------------------------------------------------

// An icon's colour image: its size and its pixels, top row first.
struct IconImage {
  SIZE size{};
  std::vector<DWORD> pixels;
};

IconImage ImageOf(HICON icon) {
  IconImage image;
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return image;
  BITMAP bitmap{};
  if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
    image.size = {bitmap.bmWidth, bitmap.bmHeight};
    BITMAPINFO format{};
    format.bmiHeader = {
        sizeof format.bmiHeader, bitmap.bmWidth, -bitmap.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    image.pixels.resize(static_cast<size_t>(bitmap.bmWidth) * static_cast<size_t>(bitmap.bmHeight));
    const HDC screen = GetDC(nullptr);
    GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), image.pixels.data(),
              &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return image;
}

struct IconCase {
  const char* name;
  UINT dpi;
  WPARAM which;  // ICON_BIG or ICON_SMALL
  int pixels;    // the size Windows uses for it at that DPI
  UINT cameFrom = 0;  // the DPI of the monitor it was on before, if any
};

class Form1Icon : public Form1Test, public ::testing::WithParamInterface<IconCase> {};

TEST_P(Form1Icon, IsTheProgramsIconAtTheSizeForTheDpi) {
  const IconCase& icon = GetParam();
  ASSERT_EQ(DpiOfWindow(form_), 96u) << "this test expects the prefix at 96 DPI";
  if (icon.cameFrom) MoveToMonitorOf(icon.cameFrom);
  if (icon.dpi != 96 || icon.cameFrom) MoveToMonitorOf(icon.dpi);

  const IconImage shown =
      ImageOf(reinterpret_cast<HICON>(SendMessageW(form_, WM_GETICON, icon.which, 0)));
  EXPECT_EQ(shown.size.cx, icon.pixels);
  EXPECT_EQ(shown.size.cy, icon.pixels);
  const auto expected = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                                      MAKEINTRESOURCEW(HALVEX_PROGRAM_ICON),
                                                      IMAGE_ICON, icon.pixels, icon.pixels, 0));
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(shown.pixels, ImageOf(expected).pixels) << "not the program's icon";
  DestroyIcon(expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Form1Icon,
                         ::testing::Values(IconCase{"BigAt96Dpi", 96, ICON_BIG, 32},
                                           IconCase{"SmallAt96Dpi", 96, ICON_SMALL, 16},
                                           IconCase{"BigAt144Dpi", 144, ICON_BIG, 48},
                                           IconCase{"SmallAt144Dpi", 144, ICON_SMALL, 24},
                                           IconCase{"SmallerAt96Dpi", 96, ICON_SMALL2, 16},
                                           IconCase{"BigBackAt96Dpi", 96, ICON_BIG, 32, 144},
                                           IconCase{"SmallBackAt96Dpi", 96, ICON_SMALL, 16, 144},
                                           IconCase{"SmallerAt144Dpi", 144, ICON_SMALL2, 24},
                                           IconCase{"SmallerBackAt96Dpi", 96, ICON_SMALL2, 16, 144},
                                           IconCase{"BigAt144DpiFrom120", 144, ICON_BIG, 48, 120}),
                         [](const ::testing::TestParamInfo<IconCase>& tested) {
                           return std::string(tested.param.name);
                         });

// A window that opens on a monitor of 120 DPI is moved to its size there
// while it is made; where that move takes it onto a monitor of the system's
// 96 DPI, the system lays it out anew from within the move
// (WM_DPICHANGED). It ends laid out, icons and all, for 96 DPI.
const OlderWindowsCase OpensAt120{"OpensAt120", 120, true, 144, 120, {390, 253}};

LRESULT CALLBACK DpiChangeInTheOpeningMove(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  static bool sent = false;
  if (code == HC_ACTION && message->message == WM_WINDOWPOSCHANGED && !sent) {
    wchar_t className[64] = {};
    GetClassNameW(message->hwnd, className, 64);
    // Only the move from WM_CREATE: the controls are there, the window is
    // not shown yet.
    if (wcscmp(className, Form1ClassName) == 0 && GetWindow(message->hwnd, GW_CHILD) &&
        !IsWindowVisible(message->hwnd)) {
      sent = true;
      RECT suggested{100, 100, 412, 302};
      AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongW(message->hwnd, GWL_STYLE)),
                         FALSE,
                         static_cast<DWORD>(GetWindowLongW(message->hwnd, GWL_EXSTYLE)));
      SendMessageW(message->hwnd, WM_DPICHANGED, MAKEWPARAM(96, 96),
                   reinterpret_cast<LPARAM>(&suggested));
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class Form1MovedWhileOpening : public Form1Test {
 protected:
  void BeforeCreatingTheWindow() override {
    olderWindows = &OpensAt120;
    SetDpiFunctionLookup(&LookUpAsOlderWindows);
    hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, &DpiChangeInTheOpeningMove, nullptr,
                              GetCurrentThreadId());
  }
  void TearDown() override {
    Form1Test::TearDown();
    UnhookWindowsHookEx(hook_);
    SetDpiFunctionLookup(nullptr);
    olderWindows = nullptr;
  }
  HHOOK hook_ = nullptr;
};

TEST_F(Form1MovedWhileOpening, EndsLaidOutWithItsIconsForTheDpiItWasMovedTo) {
  ASSERT_EQ(SystemDpi(), 96u) << "this test expects the prefix at 96 DPI";
  ExpectControlsAt(96);
  for (const WPARAM which : {WPARAM{ICON_BIG}, WPARAM{ICON_SMALL}}) {
    const IconImage shown =
        ImageOf(reinterpret_cast<HICON>(SendMessageW(form_, WM_GETICON, which, 0)));
    EXPECT_EQ(shown.size.cx, which == ICON_BIG ? 32 : 16) << "icon " << which;
  }
}

}  // namespace
}  // namespace halvex::testing
