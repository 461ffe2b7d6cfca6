#pragma once

// The system calls that make, fill and move a new file and take the lock,
// called through one table, so that a test can stand in for any of them:
// refuse what only a real Windows refuses (the right to delete a new file,
// a rename by handle), and see what was asked for (the sharing and flags
// of an open). The product never changes the table.
#include <windows.h>

namespace halvex {

struct FileCalls {
  decltype(&::CreateFileW) createFile;
  decltype(&::SetFileInformationByHandle) setFileInformation;
  decltype(&::GetFileInformationByHandle) getFileInformation;
  decltype(&::GetFileSecurityW) getNamedSecurity;
  decltype(&::GetKernelObjectSecurity) getSecurity;
  decltype(&::SetKernelObjectSecurity) setSecurity;
  decltype(&::MoveFileExW) moveFile;
  decltype(&::DeleteFileW) deleteFile;
};

// The table the file code calls through: the system's own functions,
// unless a test has put its own in.
FileCalls& SystemFileCalls();

}  // namespace halvex
