#include "common_dialog_win32.h"

#include <shobjidl.h>

#include <cstdint>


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

Error DialogError(HRESULT result) {
  return SystemError("Cannot show the folder dialog", static_cast<std::uint32_t>(result));
}

}  // namespace

Error CommonDialog::ShowOpen(HWND owner, bool& chosen) {
  chosen = false;
  ComRef<IFileOpenDialog> dialog;
  // __uuidof takes the ids from the headers, so libuuid's table of every
  // id (35 KB) stays out of the exe.
  HRESULT result = CoCreateInstance(__uuidof(FileOpenDialog), nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(dialog.Out()));
  if (FAILED(result)) return DialogError(result);

  // A folder, not a file: the boxes hold directories.
  FILEOPENDIALOGOPTIONS options = 0;
  result = dialog->GetOptions(&options);
  if (FAILED(result)) return DialogError(result);
  result = dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  if (FAILED(result)) return DialogError(result);

  if (!fileName_.empty()) {
    // Open at the last choice; if it has gone meanwhile, the system picks.
    ComRef<IShellItem> lastChoice;
    if (SUCCEEDED(SHCreateItemFromParsingName(fileName_.c_str(), nullptr,
                                              IID_PPV_ARGS(lastChoice.Out())))) {
      dialog->SetFolder(lastChoice.Get());
    }
  }

  result = dialog->Show(owner);
  if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return {};
  if (FAILED(result)) return DialogError(result);

  ComRef<IShellItem> item;
  result = dialog->GetResult(item.Out());
  if (FAILED(result)) return DialogError(result);
  wchar_t* path = nullptr;
  result = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
  if (FAILED(result)) return DialogError(result);
  fileName_ = path;
  CoTaskMemFree(path);
  chosen = true;
  return {};
}

}  // namespace halvex
