#include "platform/win32/build_tools_win32.h"

#include <windows.h>
#include <aclapi.h>

#include <cstring>
#include <iterator>
#include <memory>

#include "platform/win32/handles_win32.h"
#include "platform/joined_text.h"
#include "platform/win32/long_path_win32.h"
#include "platform/win32/system_library_win32.h"
#include "platform/win32/utf16_win32.h"

namespace halvex {

namespace {

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string InstallationOfLocatorOutput(std::string_view output) {
  // UTF-8 output may start with its byte-order mark.
  if (output.substr(0, 3) == "\xEF\xBB\xBF") output.remove_prefix(3);
  std::size_t end = 0;  // of the first line
  while (end < output.size() && output[end] != '\r' && output[end] != '\n') ++end;
  std::size_t first = 0;
  while (first < end && IsSpaceOrTab(output[first])) ++first;
  while (end > first && IsSpaceOrTab(output[end - 1])) --end;
  return std::string(output.substr(first, end - first));
}

std::string PathIn(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path.append(name);
  return path;
}

namespace {

// The installation the locator names, or "" for none; an old locator
// that refuses -utf8 answers in its own code page, taken only where that
// is plain ASCII.
std::string LocatedInstallation(BuildToolsSystem& system, const std::string& locator) {
  if (std::optional<std::string> output =
          system.OutputOf(locator, LocatorQueryInUtf8)) {
    return InstallationOfLocatorOutput(*output);
  }
  const std::optional<std::string> output = system.OutputOf(locator, LocatorQuery);
  if (!output) return {};
  for (const char c : *output) {
    if (static_cast<unsigned char>(c) >= 0x80) return {};
  }
  return InstallationOfLocatorOutput(*output);
}

// The search's end at `path`, which others may change: nothing is run.
FoundBuildTools Refused(const std::string& path) {
  return {{},
          Joined({"The Visual C++ build tools' \"", path,
                  "\" lies where users other than the administrators may change it, so it was "
                  "not run."})};
}

// The script at `vcvars`, which is there: run where only the trusted may
// change it, refused where others may.
FoundBuildTools Checked(BuildToolsSystem& system, const std::string& vcvars) {
  if (system.OthersMayChange(vcvars)) return Refused(vcvars);
  return {vcvars, {}};
}

}  // namespace

FoundBuildTools FindBuildTools(BuildToolsSystem& system) {
  std::string installation;  // the one the locator names, or ""
  const std::string programFiles = system.ProgramFilesX86();
  if (!programFiles.empty()) {
    const std::string locator = PathIn(programFiles, LocatorInProgramFiles);
    if (system.IsFile(locator)) {
      if (system.OthersMayChange(locator)) return Refused(locator);
      installation = LocatedInstallation(system, locator);
    }
  }
  // The installation's script, then each version's in the registry.
  for (std::size_t place = 0; place <= std::size(LegacyVcVersions); ++place) {
    const std::string folder =
        place == 0 ? installation : system.LegacyVcFolder(LegacyVcVersions[place - 1]);
    if (folder.empty()) continue;
    const std::string vcvars = PathIn(folder, place == 0 ? InstallationVcvars : LegacyVcvars);
    if (system.IsFile(vcvars)) return Checked(system, vcvars);
  }
  return {};
}

bool ChangeableByOthers(bool ownerTrusted, const AccessList& list, bool isRoot,
                        const Trustees& trusted) {
  if (!ownerTrusted || list.everyoneMayDoAll || list.unknownAllows) return true;
  // FILE_WRITE_DATA is a folder's FILE_ADD_FILE, FILE_APPEND_DATA its
  // FILE_ADD_SUBDIRECTORY.
  const std::uint32_t replacing = FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER;
  const std::uint32_t changing =
      isRoot ? replacing : replacing | FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE;
  for (std::size_t i = 0; i < list.count; ++i) {
    const AccessEntry& entry = list.entries[i];
    if (entry.allows && (entry.rights & changing) && !trusted.Trusted(entry.trustee)) return true;
  }
  return false;
}

namespace {

// Whether `path` holds none of what cmd.exe would not read as it is.
bool CmdTakesAsItIs(std::string_view path) {
  for (const char c : path) {
    if (c == '%' || c == '"' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> CommandLineThroughScript(std::string_view cmd, std::string_view vcvars,
                                                    std::string_view command) {
  if (!CmdTakesAsItIs(cmd) || !CmdTakesAsItIs(vcvars)) return std::nullopt;
  return Joined({"\"", cmd, "\" /d /v:off /s /c \"\"", vcvars, "\" && ", command, "\""});
}

namespace {

// FOLDERID_ProgramFilesX86, spelled out so that no GUID library is
// linked for it.
constexpr GUID ProgramFilesX86Folder = {
    0x7C5A40EF, 0xA0FB, 0x4BFC, {0x87, 0x4A, 0xC0, 0xF2, 0xE0, 0xB9, 0xFA, 0x8E}};

using GetKnownFolderPath = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, PWSTR*);
using FreeTaskMemory = void(WINAPI*)(LPVOID);

// The security descriptor GetNamedSecurityInfoW allocates.
struct LocalFreeDeleter {
  void operator()(void* memory) const { LocalFree(memory); }
};
using OwnedDescriptor = std::unique_ptr<void, LocalFreeDeleter>;

// Whether `path` is a drive's root (C:\ and the like) or a share's
// (\\server\share), above which there is no folder.
bool IsRoot(const std::string& path) {
  if (path.size() == 3 && path[1] == ':' && path[2] == '\\') return true;
  if (path.size() < 2 || path[0] != '\\' || path[1] != '\\') return false;
  // At most the one between the server and the share.
  std::size_t separators = 0;
  for (std::size_t i = 2; i < path.size(); ++i) {
    if (path[i] == '\\') ++separators;
  }
  return separators <= 1;
}

// Makes `path` the folder it lies in, "" for a root or a name without
// one: one string walks up from the file, not one for each folder.
void ToFolder(std::string& path) {
  const std::size_t separator = IsRoot(path) ? std::string::npos : path.find_last_of("\\/");
  path.resize(separator == std::string::npos ? 0 : separator);
  if (path.size() == 2 && path[1] == ':') path += '\\';  // the drive's root
}

// NT SERVICE\TrustedInstaller, which owns much of what Windows itself
// installs: S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464
// laid out as a SID is (revision, the number of sub-authorities, the NT
// authority, the sub-authorities), so that nothing is parsed at run time.
struct TrustedInstallerSid {
  BYTE revision = SID_REVISION;
  BYTE subAuthorityCount = 6;
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  DWORD subAuthorities[6] = {80, 956008885, 3418522649, 1831038044, 1853292631, 2271478464};
};
constexpr TrustedInstallerSid TrustedInstaller;

class SystemBuildToolsSystem final : public BuildToolsSystem, private Trustees {
 public:
  std::string ProgramFilesX86() override {
    const HMODULE shell = LoadSystemLibrary(L"shell32.dll");
    const HMODULE ole = LoadSystemLibrary(L"ole32.dll");
    const auto known = FunctionOf<GetKnownFolderPath>(shell, "SHGetKnownFolderPath");
    const auto free = FunctionOf<FreeTaskMemory>(ole, "CoTaskMemFree");
    if (!known || !free) return {};
    PWSTR folder = nullptr;
    const HRESULT result = known(ProgramFilesX86Folder, 0, nullptr, &folder);
    std::string path = SUCCEEDED(result) && folder ? FromUtf16(folder) : std::string();
    free(folder);
    return path;
  }

  bool IsFile(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::optional<std::string> OutputOf(std::string_view program,
                                      std::string_view arguments) override {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE reading = nullptr, writing = nullptr;
    // Room for the whole answer (a line), so that the locator never waits
    // on the pipe while this process waits for it to end.
    if (!CreatePipe(&reading, &writing, &inherited, 65536)) return std::nullopt;
    const UniqueKernelHandle readEnd(reading);
    UniqueKernelHandle writeEnd(writing);
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    const UniqueFileHandle nothing(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                               OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing.Get();
    startup.hStdOutput = writing;
    startup.hStdError = nothing.Get();
    const std::wstring application = ToUtf16(program);
    std::wstring commandLine = L"\"" + application + L"\" ";
    AppendUtf16(arguments, commandLine);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
      return std::nullopt;
    }
    const UniqueKernelHandle thread(process.hThread), child(process.hProcess);
    writeEnd.Reset();  // so that the pipe ends with the locator's own end
    // The locator answers in well under a second; one that hangs must not
    // hold the installation for ever.
    if (WaitForSingleObject(child.Get(), 30000) != WAIT_OBJECT_0) {
      TerminateProcess(child.Get(), 1);
      return std::nullopt;
    }
    DWORD status = 1;
    if (!GetExitCodeProcess(child.Get(), &status) || status != 0) return std::nullopt;
    std::string output;
    // On the heap: 4 KB on the stack would put every other local here out
    // of the one-byte offsets from the frame pointer.
    std::string buffer(4096, '\0');
    DWORD read = 0;
    while (output.size() < 65536 &&
           ReadFile(reading, buffer.data(), buffer.size(), &read, nullptr) && read > 0) {
      output.append(buffer.data(), read);
    }
    return output;
  }

  std::string LegacyVcFolder(std::string_view version) override {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, LegacyVcKey, 0,
                      KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) {
      return {};
    }
    wchar_t value[MAX_PATH];
    DWORD type = 0;
    DWORD bytes = sizeof value;
    const LSTATUS status = RegQueryValueExW(key, ToUtf16(version).c_str(), nullptr, &type,
                                            reinterpret_cast<BYTE*>(value), &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return {};
    std::wstring_view folder(value, bytes / sizeof(wchar_t));
    while (!folder.empty() && folder.back() == L'\0') folder.remove_suffix(1);
    return FromUtf16(folder);
  }

  bool OthersMayChange(const std::string& path) override {
    if (!ReadUser()) return true;
    for (std::string at = path; !at.empty(); ToFolder(at)) {
      if (OthersMayChangeThis(at)) return true;
      if (IsRoot(at)) break;
    }
    return false;
  }

 private:
  // No SID is longer than SECURITY_MAX_SID_SIZE.
  using SidBytes = unsigned char[SECURITY_MAX_SID_SIZE];
  static bool CopiedSid(PSID sid, SidBytes& to) {
    const DWORD length = GetLengthSid(sid);
    if (length > sizeof to) return false;
    std::memcpy(to, sid, length);
    return true;
  }

  // This process's user, once.
  bool ReadUser() {
    if (userKnown_) return true;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    const UniqueKernelHandle owned(token);
    // The user's SID follows the TOKEN_USER that points to it.
    alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) return false;
    userKnown_ = CopiedSid(reinterpret_cast<const TOKEN_USER*>(buffer)->User.Sid, user_);
    return userKnown_;
  }

  bool Trusted(const SID* sid) const override {
    PSID id = const_cast<SID*>(sid);
    return IsWellKnownSid(id, WinBuiltinAdministratorsSid) ||
           IsWellKnownSid(id, WinLocalSystemSid) ||
           EqualSid(id, const_cast<unsigned char*>(user_)) ||
           EqualSid(id, const_cast<TrustedInstallerSid*>(&TrustedInstaller));
  }

  bool OthersMayChangeThis(const std::string& path) const {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring name = Win32Path(path);
    if (GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
      return true;  // what cannot be seen is not trusted
    }
    const OwnedDescriptor owned(descriptor);
    // On the heap: its entries on the stack would put every other local
    // here out of the one-byte offsets from the frame pointer.
    const std::unique_ptr<AccessList> list = std::make_unique<AccessList>();
    if (!owner || !ReadAccessList(descriptor, *list)) return true;
    return ChangeableByOthers(Trusted(static_cast<const SID*>(owner)), *list, IsRoot(path), *this);
  }

  bool userKnown_ = false;
  SidBytes user_{};
};

// Made before the program runs (it holds nothing to set up), so that no
// caller checks first whether it has been made yet.
SystemBuildToolsSystem systemBuildTools;

}  // namespace

BuildToolsSystem& SystemBuildTools() { return systemBuildTools; }

}  // namespace halvex
