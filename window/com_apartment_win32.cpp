#include "window/com_apartment_win32.h"

#include <objbase.h>

#include "platform/win32/system_library_win32.h"

namespace halvex {

HRESULT EnterComApartment() {
  static bool entered = false;
  if (entered) return S_OK;
  const auto coInitializeEx =
      FunctionOf<decltype(&CoInitializeEx)>(LoadSystemLibrary(L"ole32.dll"), "CoInitializeEx");
  if (!coInitializeEx) return LastErrorResult();
  // S_FALSE: entered already, as asked. RPC_E_CHANGED_MODE: the thread is
  // in a multithreaded apartment already, where it stays.
  const HRESULT result = coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(result) && result != RPC_E_CHANGED_MODE) return result;
  entered = true;
  return S_OK;
}

HRESULT LastErrorResult() {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

}  // namespace halvex
