#pragma once

// Drives the real halvex-setup.exe from outside, as a person would: keys
// and clicks on its window, and a look at what it shows. Every wait has a
// generous deadline only so that a broken program fails the test instead
// of hanging it.
#include <windows.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace halvex::testing {

class SetupProgram {
 public:
  // Starts the program in `workingDirectory` (UTF-8), with the stand-in
  // nmake on its search path writing to `nmakeLog` (or, without
  // `nmakeOnPath`, a search path without it, and `environment` set), and
  // waits for Form1 to show with the focus in it.
  SetupProgram(const std::string& workingDirectory, const std::string& nmakeLog,
               bool nmakeOnPath = true,
               const std::vector<std::pair<std::string, std::string>>& environment = {});
  // Ends the program if it is still running, and waits for it and
  // whatever it started.
  ~SetupProgram();
  SetupProgram(const SetupProgram&) = delete;
  SetupProgram& operator=(const SetupProgram&) = delete;

  HWND Form() const { return form_; }
  DWORD ProcessId() const { return process_.dwProcessId; }
  // A control of Form1, by its row in the control table.
  HWND Control(std::size_t row) const;
  std::wstring TextOf(std::size_t row) const;
  // The name of the control that has the keyboard focus, as in the table.
  std::wstring FocusName() const;
  bool Running() const;

  // Keys, sent to the program's foreground window.
  void Press(WORD key);
  void PressWith(WORD modifier, WORD key);
  void Type(const std::wstring& text);
  // Presses Tab until `row` has the focus (at most once around).
  void TabTo(std::size_t row);
  // A mouse click at a point of the screen.
  void ClickAt(POINT screenPoint);

  // A click on a button, posted: it is handled when the program next
  // takes its messages, as a click of a user who does not wait.
  void PostClick(std::size_t row) const;
  // Waits until the program has handled every message posted to it so
  // far (in its own loop or in a modal one); false if it does not.
  bool Settle() const;

  // A dialog box that the program shows, owned by Form1 (a message box or
  // the folder dialog); null if none comes.
  HWND WaitForDialog() const;
  // How many such dialogs are shown now.
  int DialogCount() const;
  // The text of a message box.
  static std::wstring MessageOf(HWND messageBox);

  // Waits for the program to end and for every process it started (the
  // build) to end too; returns its exit status, or -1 if it did not end.
  int WaitForExit();

 private:
  void SendInputs(INPUT* inputs, UINT count);

  PROCESS_INFORMATION process_{};
  HWND form_ = nullptr;
  DWORD formThread_ = 0;
  bool waited_ = false;
};

}  // namespace halvex::testing
