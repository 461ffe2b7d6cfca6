#include "reporting_file_system.h"

#include "console_output.h"

namespace halvex::console {

void ReportingFileSystem::CheckReplaceable(const std::string& path) {
  files_.CheckReplaceable(path);
}

bool ReportingFileSystem::CreateNew(const std::string& path, Handle& handle) {
  return files_.CreateNew(path, handle);
}

void ReportingFileSystem::Write(Handle handle, std::string_view bytes) {
  files_.Write(handle, bytes);
}

void ReportingFileSystem::Flush(Handle handle) { files_.Flush(handle); }

void ReportingFileSystem::Close(Handle handle) { files_.Close(handle); }

void ReportingFileSystem::Replace(const std::string& from, const std::string& to) {
  files_.Replace(from, to);
  WriteLine(Stream::Output, "Wrote " + to);
}

void ReportingFileSystem::Remove(const std::string& path) noexcept { files_.Remove(path); }

}  // namespace halvex::console
