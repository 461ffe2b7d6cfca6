#include "window/form1_clicks_win32.h"

#include <string>
#include <string_view>
#include <utility>

#include "window/form1_controls.h"
#include "platform/win32/utf16_win32.h"
#include "window/window_lock_wait_win32.h"

namespace halvex {

namespace {

// A box's text exactly as it stands, in UTF-8 as the core takes it.
std::string TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  const int copied = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
  return FromUtf16(std::wstring_view(text.data(), static_cast<std::size_t>(copied)));
}

InstallSettings SettingsOf(const Form1State& state) {
  return {TextOf(state.controls[ScilabDirectoryBox]), TextOf(state.controls[HalvexDirectoryBox])};
}

// The run on the boxes' texts, with the window showing any wait for
// another installation until the run is over.
InstallOutcome RunShowingTheWait(HWND form, Form1State& state) {
  InstallServices services = SystemServices();
  WindowLockWait wait(form, state, services.currentRoot);
  services.lockWait = &wait;
  return RunInstall(SettingsOf(state), services);
}

// Install: the run, then the end of the program (also when Cancel or the
// close box ended the run's wait).
InstallOutcome Command1Click(HWND form, Form1State& state) {
  InstallOutcome outcome = RunShowingTheWait(form, state);
  state.ending = true;
  return outcome;
}

// Cancel: nothing written, nothing started.
InstallOutcome Command2Click(HWND, Form1State& state) {
  state.ending = true;
  return {};
}

// A browse button: the chosen folder goes into the box unchanged; a
// cancelled dialog leaves the box as the user left it.
InstallOutcome BrowseInto(HWND form, Form1State& state, std::size_t boxRow) {
  Result<bool> chosen = state.commonDialog1.ShowOpen(form);
  if (chosen.error) return {InstallStep::None, std::move(chosen.error)};
  if (chosen.value) SetWindowTextW(state.controls[boxRow], state.commonDialog1.FileName().c_str());
  return {};
}

// The Scilab directory's browse button.
InstallOutcome Command3Click(HWND form, Form1State& state) {
  return BrowseInto(form, state, ScilabDirectoryBox);
}

// The Halvex directory's browse button.
InstallOutcome Command4Click(HWND form, Form1State& state) {
  return BrowseInto(form, state, HalvexDirectoryBox);
}

}  // namespace

ClickHandler ClickHandlerOf(std::size_t row) {
  switch (row) {
    case Command1: return Command1Click;
    case Command2: return Command2Click;
    case Command3: return Command3Click;
    case Command4: return Command4Click;
    default: return nullptr;
  }
}

}  // namespace halvex
