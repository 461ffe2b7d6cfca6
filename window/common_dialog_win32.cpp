#include "common_dialog_win32.h"

#include <shobjidl.h>

#include <cstdint>

#include "system_error.h"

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
  explicit operator bool() const { return pointer_ != nullptr; }
  Interface* Get() const { return pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

void Check(HRESULT result, const char* action) {
  if (FAILED(result)) ThrowSystemError(action, static_cast<std::uint32_t>(result));
}

constexpr char Failure[] = "Cannot show the folder dialog";

}  // namespace

bool CommonDialog::ShowOpen(HWND owner) {
  ComRef<IFileOpenDialog> dialog;
  // __uuidof takes the ids from the headers, so libuuid's table of every
  // id (35 KB) stays out of the exe.
  Check(CoCreateInstance(__uuidof(FileOpenDialog), nullptr, CLSCTX_INPROC_SERVER,
                         IID_PPV_ARGS(dialog.Out())),
        Failure);

  // A folder, not a file: the boxes hold directories.
  FILEOPENDIALOGOPTIONS options = 0;
  Check(dialog->GetOptions(&options), Failure);
  Check(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST),
        Failure);

  if (!fileName_.empty()) {
    // Open at the last choice; if it has gone meanwhile, the system picks.
    ComRef<IShellItem> lastChoice;
    if (SUCCEEDED(SHCreateItemFromParsingName(fileName_.c_str(), nullptr,
                                              IID_PPV_ARGS(lastChoice.Out())))) {
      dialog->SetFolder(lastChoice.Get());
    }
  }

  const HRESULT shown = dialog->Show(owner);
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return false;
  Check(shown, Failure);

  ComRef<IShellItem> chosen;
  Check(dialog->GetResult(chosen.Out()), Failure);
  wchar_t* path = nullptr;
  Check(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path), Failure);
  struct TaskMemory {
    wchar_t* text;
    ~TaskMemory() { CoTaskMemFree(text); }
  } chosenPath{path};
  fileName_ = chosenPath.text;
  return true;
}

}  // namespace halvex
