#include "tests/window/setup_program.h"

#include <tlhelp32.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "tests/support/build_tree_path.h"
#include "window/form1_controls.h"
#include "window/installer_window.h"
#include "tests/support/test_environment.h"
#include "platform/win32/utf16_win32.h"

namespace halvex::testing {

namespace {

constexpr auto Deadline = std::chrono::seconds(20);

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

// Form1 of the process `process`, once it is shown.
HWND FindForm1(DWORD process) {
  for (HWND window = FindWindowExW(nullptr, nullptr, Form1ClassName, Form1Title); window;
       window = FindWindowExW(nullptr, window, Form1ClassName, Form1Title)) {
    if (ProcessOf(window) == process && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

struct DialogSearch {
  HWND owner;
  HWND found;
  int count;
};

BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<DialogSearch*>(parameter);
  wchar_t name[16];
  GetClassNameW(window, name, 16);
  if (std::wstring(name) == L"#32770" && GetWindow(window, GW_OWNER) == search->owner &&
      IsWindowVisible(window)) {
    if (!search->found) search->found = window;
    ++search->count;
  }
  return TRUE;
}

INPUT KeyInput(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

ULONGLONG CreationTimeOf(HANDLE process) {
  FILETIME creation{}, exit{}, kernel{}, user{};
  GetProcessTimes(process, &creation, &exit, &kernel, &user);
  return (ULONGLONG{creation.dwHighDateTime} << 32) | creation.dwLowDateTime;
}

// The processes that `parent` started, still running. Process ids come
// round again quickly under Wine: a process that an earlier holder of the
// parent's id started is older than the parent. Wine's desktop process,
// explorer.exe, starts from the first program that opens a window and
// then serves every program: it is none of the parent's own work.
std::vector<HANDLE> ChildrenOf(DWORD parent, HANDLE parentProcess) {
  std::vector<HANDLE> children;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parent || _wcsicmp(entry.szExeFile, L"explorer.exe") == 0) {
      continue;
    }
    const HANDLE child =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!child) continue;
    if (CreationTimeOf(child) >= CreationTimeOf(parentProcess)) {
      children.push_back(child);
    } else {
      CloseHandle(child);
    }
  }
  CloseHandle(snapshot);
  return children;
}

}  // namespace

SetupProgram::SetupProgram(const std::string& workingDirectory, const std::string& nmakeLog,
                           bool nmakeOnPath,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
  // The child inherits these; the stand-in nmake is found on PATH (neither
  // the program's folder nor the working directory holds an nmake).
  wchar_t path[8192];
  const DWORD pathLength = GetEnvironmentVariableW(L"PATH", path, 8192);
  const std::wstring searchPath = nmakeOnPath
                                      ? ToUtf16(BuildTreePath(HALVEX_FAKE_NMAKE_DIR)) + L";" +
                                            std::wstring(path, pathLength < 8192 ? pathLength : 0)
                                      : std::wstring(L"C:\\windows\\system32;C:\\windows");
  SetEnvironmentVariableW(L"PATH", searchPath.c_str());
  SetEnvironmentVariableW(L"HALVEX_FAKE_NMAKE_LOG", ToUtf16(nmakeLog).c_str());
  SetEnvironmentVariableW(L"HALVEX_FAKE_NMAKE_HOLD", nullptr);
  for (const auto& variable : environment) {
    SetEnvironmentVariableW(ToUtf16(variable.first).c_str(), ToUtf16(variable.second).c_str());
  }

  const std::wstring program = ToUtf16(BuildTreePath(HALVEX_SETUP_EXE));
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      ToUtf16(workingDirectory).c_str(), &startup, &process_)) {
    throw std::runtime_error("cannot start halvex-setup.exe: error " +
                             std::to_string(GetLastError()));
  }
  SetEnvironmentVariableW(L"PATH", std::wstring(path, pathLength < 8192 ? pathLength : 0).c_str());
  for (const auto& variable : environment) {
    SetEnvironmentVariableW(ToUtf16(variable.first).c_str(), nullptr);
  }

  WaitFor([&] { return (form_ = FindForm1(process_.dwProcessId)) != nullptr || !Running(); });
  if (!form_) throw std::runtime_error("Form1 did not show");
  formThread_ = GetWindowThreadProcessId(form_, nullptr);
  SetForegroundWindow(form_);
  if (!WaitFor([&] { return GetForegroundWindow() == form_ && !FocusName().empty(); })) {
    throw std::runtime_error("Form1 did not take the focus");
  }
}

SetupProgram::~SetupProgram() {
  if (!waited_) {
    if (Running()) TerminateProcess(process_.hProcess, 99);
    WaitForExit();
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool SetupProgram::Running() const {
  return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

HWND SetupProgram::Control(std::size_t row) const { return GetDlgItem(form_, ControlId(row)); }

std::wstring SetupProgram::TextOf(std::size_t row) const {
  const HWND control = Control(row);
  std::wstring text(static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0)) + 1,
                    L'\0');
  const LRESULT length = SendMessageW(control, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                      reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::wstring SetupProgram::FocusName() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(formThread_, &info) || !info.hwndFocus) return {};
  for (std::size_t row = 0; row < Form1Controls.size(); ++row) {
    if (Control(row) == info.hwndFocus) return Form1Controls[row].name;
  }
  return L"(another window)";
}

void SetupProgram::SendInputs(INPUT* inputs, UINT count) {
  SetForegroundWindow(form_);
  SendInput(count, inputs, sizeof(INPUT));
}

void SetupProgram::Press(WORD key) {
  INPUT inputs[] = {KeyInput(key, false), KeyInput(key, true)};
  SendInputs(inputs, 2);
}

void SetupProgram::PressWith(WORD modifier, WORD key) {
  INPUT inputs[] = {KeyInput(modifier, false), KeyInput(key, false), KeyInput(key, true),
                    KeyInput(modifier, true)};
  SendInputs(inputs, 4);
}

void SetupProgram::Type(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (const wchar_t c : text) {
    for (const bool up : {false, true}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = c;
      input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
      inputs.push_back(input);
    }
  }
  SendInputs(inputs.data(), static_cast<UINT>(inputs.size()));
}

void SetupProgram::TabTo(std::size_t row) {
  const std::wstring target = Form1Controls[row].name;
  for (std::size_t step = 0; step < Form1Controls.size() && FocusName() != target; ++step) {
    const std::wstring before = FocusName();
    Press(VK_TAB);
    WaitFor([&] { return FocusName() != before; });
  }
}

void SetupProgram::ClickAt(POINT screenPoint) {
  SetForegroundWindow(form_);
  SetCursorPos(screenPoint.x, screenPoint.y);
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, inputs, sizeof(INPUT));
}

void SetupProgram::PostClick(std::size_t row) const { PostMessageW(Control(row), BM_CLICK, 0, 0); }

// Posted messages are handled in order: once a selection posted after
// them has reached the Scilab box, they have all been handled.
bool SetupProgram::Settle() const {
  const HWND box = Control(Text1);
  DWORD start = 0, end = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const DWORD marker = end == 1 ? 2 : 1;
  PostMessageW(box, EM_SETSEL, 0, static_cast<LPARAM>(marker));
  return WaitFor([&] {
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start == 0 && end == marker;
  });
}

HWND SetupProgram::WaitForDialog() const {
  DialogSearch search{form_, nullptr, 0};
  WaitFor([&] {
    EnumWindows(FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  });
  return search.found;
}

int SetupProgram::DialogCount() const {
  DialogSearch search{form_, nullptr, 0};
  EnumWindows(FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
  return search.count;
}

std::wstring SetupProgram::MessageOf(HWND messageBox) {
  wchar_t text[2048];
  const HWND message = GetDlgItem(messageBox, 0xFFFF);
  const LRESULT length = SendMessageW(message, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text));
  return std::wstring(text, static_cast<std::size_t>(length));
}

int SetupProgram::WaitForExit() {
  waited_ = true;
  if (!WaitFor([&] { return !Running(); })) {
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, INFINITE);
    return -1;
  }
  // The handle held on the program keeps its id from being reused, so its
  // children are still known by it.
  for (const HANDLE child : ChildrenOf(process_.dwProcessId, process_.hProcess)) {
    WaitForSingleObject(child, static_cast<DWORD>(std::chrono::milliseconds(Deadline).count()));
    CloseHandle(child);
  }
  DWORD status = 0;
  GetExitCodeProcess(process_.hProcess, &status);
  return static_cast<int>(status);
}

}  // namespace halvex::testing
