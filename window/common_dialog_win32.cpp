#include "window/common_dialog_win32.h"

#include <shobjidl.h>

#include <cstdint>
#include <string>

#include "window/com_apartment_win32.h"
#include "platform/win32/system_library_win32.h"
#include "platform/unique_handle.h"

namespace halvex {

namespace {

// Releases one COM interface when the scope ends.
template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (pointer_) pointer_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  Interface* operator->() const { return pointer_; }
  Interface** Out() { return &pointer_; }
  Interface* Get() const { return pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// What the dialog needs of ole32 and shell32. Neither is imported: the
// window starts without them (they cost more start-up time and memory
// than the whole window), and the first browse loads them.
struct ShellCalls {
  decltype(&CoCreateInstance) coCreateInstance = nullptr;
  decltype(&CoTaskMemFree) coTaskMemFree = nullptr;
  decltype(&SHCreateItemFromParsingName) shCreateItemFromParsingName = nullptr;
};

// A string that COM allocated for the caller, freed through ole32's
// CoTaskMemFree as loaded.
struct TaskMemoryTraits {
  using Value = wchar_t*;
  static Value Invalid() { return nullptr; }
  void Close(Value memory) const { freeMemory(memory); }
  decltype(&CoTaskMemFree) freeMemory = nullptr;
};

// The calls once loaded and COM initialised on this, the window's, thread;
// both stay for the rest of the process.
ShellCalls loadedCalls;
bool shellReady = false;

template <typename Function>
bool Find(HMODULE module, const char* name, Function*& function) {
  function = FunctionOf<Function*>(module, name);
  return function != nullptr;
}

// Loads ole32 and shell32 and enters a single-threaded apartment, which
// the dialog's COM object wants, on first use.
HRESULT ShellReady() {
  if (shellReady) return S_OK;
  const HMODULE ole32 = LoadSystemLibrary(L"ole32.dll");
  if (!ole32) return LastErrorResult();
  const HMODULE shell32 = LoadSystemLibrary(L"shell32.dll");
  if (!shell32) return LastErrorResult();
  // Used only once all is ready; a failed first use finds them again.
  if (!Find(ole32, "CoCreateInstance", loadedCalls.coCreateInstance) ||
      !Find(ole32, "CoTaskMemFree", loadedCalls.coTaskMemFree) ||
      !Find(shell32, "SHCreateItemFromParsingName", loadedCalls.shCreateItemFromParsingName)) {
    return LastErrorResult();
  }
  const HRESULT com = EnterComApartment();
  if (FAILED(com)) return com;
  shellReady = true;
  return S_OK;
}

// Shows the dialog, opening at `folder` unless it is empty, and puts the
// path of the folder chosen in `folder`. S_FALSE, with `folder` as it
// was, when the user cancelled; every failure as the failed call
// returned it, so that the caller words it once.
HRESULT PickFolder(const ShellCalls& shell, HWND owner, std::wstring& folder) {
  ComRef<IFileOpenDialog> dialog;
  // __uuidof takes the ids from the headers, so libuuid's table of every
  // id (35 KB) stays out of the exe.
  HRESULT result = shell.coCreateInstance(__uuidof(FileOpenDialog), nullptr, CLSCTX_INPROC_SERVER,
                                          IID_PPV_ARGS(dialog.Out()));
  if (FAILED(result)) return result;

  // A folder, not a file: the boxes hold directories.
  FILEOPENDIALOGOPTIONS options = 0;
  result = dialog->GetOptions(&options);
  if (FAILED(result)) return result;
  result = dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  if (FAILED(result)) return result;

  if (!folder.empty()) {
    // Open at the last choice; if it has gone meanwhile, the system picks.
    ComRef<IShellItem> lastChoice;
    if (SUCCEEDED(shell.shCreateItemFromParsingName(folder.c_str(), nullptr,
                                                    IID_PPV_ARGS(lastChoice.Out())))) {
      dialog->SetFolder(lastChoice.Get());
    }
  }

  result = dialog->Show(owner);
  if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return S_FALSE;  // none chosen
  if (FAILED(result)) return result;

  ComRef<IShellItem> item;
  result = dialog->GetResult(item.Out());
  if (FAILED(result)) return result;
  wchar_t* path = nullptr;
  result = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
  if (FAILED(result)) return result;
  const UniqueHandle<TaskMemoryTraits> ownedPath(path, TaskMemoryTraits{shell.coTaskMemFree});
  folder = ownedPath.Get();
  return S_OK;
}

}  // namespace

Result<bool> CommonDialog::ShowOpen(HWND owner) {
  HRESULT result = ShellReady();
  if (SUCCEEDED(result)) result = PickFolder(loadedCalls, owner, fileName_);
  if (FAILED(result)) {
    return {false,
            SystemError("Cannot show the folder dialog", static_cast<std::uint32_t>(result))};
  }
  return {result == S_OK, {}};
}

}  // namespace halvex
