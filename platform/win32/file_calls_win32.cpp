#include "platform/win32/file_calls_win32.h"

namespace halvex {

FileCalls& SystemFileCalls() {
  static FileCalls calls{
      ::CreateFileW,      ::SetFileInformationByHandle, ::GetFileInformationByHandle,
      ::GetFileSecurityW, ::GetKernelObjectSecurity,    ::SetKernelObjectSecurity,
      ::MoveFileExW,      ::DeleteFileW,
  };
  return calls;
}

}  // namespace halvex
