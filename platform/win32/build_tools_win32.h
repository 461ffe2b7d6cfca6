#pragma once

// The Visual C++ build tools where nmake is not on the search path:
// Visual Studio 2017 and later put it there only inside their Developer
// Command Prompt, so a build started from Explorer or a plain prompt
// would not find it. The tools are found as Microsoft documents it (the
// Visual Studio locator at its fixed place, then the registry entries of
// Visual Studio 2015 and before) and the build runs in the environment
// their vcvars32.bat makes. The decisions are plain functions; what they
// read of the system comes through BuildToolsSystem, so that tests can
// stand in for it.
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/access_list_win32.h"

namespace halvex {

// The locator's place under the 32-bit Program Files folder, and what it
// is asked: the newest installation of any product (the Build Tools are
// a product of their own) that has the x86 C++ tools, its installation
// folder alone, in UTF-8 (LocatorQueryInUtf8: vswhere 2.5.2 and later).
// An older one refuses -utf8 and is asked again without it (LocatorQuery:
// the same query after its "-utf8 ").
inline constexpr char LocatorInProgramFiles[] = "Microsoft Visual Studio\\Installer\\vswhere.exe";
inline constexpr std::string_view LocatorQueryInUtf8 =
    "-utf8 -latest -products * -requires Microsoft.VisualStudio.Component.VC.Tools.x86.x64 "
    "-property installationPath";
inline constexpr std::string_view LocatorQuery =
    LocatorQueryInUtf8.substr(std::string_view("-utf8 ").size());
// Where an installation keeps its 32-bit environment script.
inline constexpr char InstallationVcvars[] = "VC\\Auxiliary\\Build\\vcvars32.bat";
// The registry key of Visual Studio 2015 and before (32-bit view, under
// HKEY_LOCAL_MACHINE), whose values, named by version, hold each VC
// folder; the script lies in its bin folder.
inline constexpr wchar_t LegacyVcKey[] = L"SOFTWARE\\Microsoft\\VisualStudio\\SxS\\VC7";
inline constexpr char LegacyVcvars[] = "bin\\vcvars32.bat";
// The versions looked for, newest first: Visual Studio 2015 back to 2005.
inline constexpr const char* LegacyVcVersions[] = {"14.0", "12.0", "11.0", "10.0", "9.0", "8.0"};

// What the search needs of the system.
class BuildToolsSystem {
 public:
  virtual ~BuildToolsSystem() = default;

  // The 32-bit Program Files folder (FOLDERID_ProgramFilesX86: on a
  // 32-bit Windows, Program Files itself), or "" when the system cannot
  // say.
  virtual std::string ProgramFilesX86() = 0;
  virtual bool IsFile(const std::string& path) = 0;
  // Runs `program` with `arguments` without a window and returns what it
  // wrote to its standard output once it has ended, or nothing when it
  // could not be run, did not end in time or ended with a status other
  // than 0.
  virtual std::optional<std::string> OutputOf(std::string_view program,
                                              std::string_view arguments) = 0;
  // The registry value `version` of LegacyVcKey (32-bit view), or "".
  virtual std::string LegacyVcFolder(std::string_view version) = 0;
  // Whether someone other than the administrators, the system and this
  // process's user may change `path` or a folder it lies in, as far as
  // their owners and access lists tell (ChangeableByOthers), or whether
  // the system cannot say.
  virtual bool OthersMayChange(const std::string& path) = 0;
};

// The system's own.
BuildToolsSystem& SystemBuildTools();

// The locator's answer: its first line, without a byte-order mark, the
// line end and the spaces around it; "" when it found nothing.
std::string InstallationOfLocatorOutput(std::string_view output);

// `folder` + "\" + `name`, one separator between them whatever `folder`
// ends with.
std::string PathIn(std::string_view folder, std::string_view name);

// What the search found.
struct FoundBuildTools {
  std::string vcvars;  // the environment script to run, or ""
  // Why a script that was found is not run (it lies where others may
  // change it), as a sentence; "" when none was refused.
  std::string refusal;
};

// The search: the locator at its fixed place, then the registry, newest
// first; the first script that exists is the one, and it is run only
// when neither it, nor the locator that named it, nor a folder either
// lies in may be changed by others. A refused one ends the search: an
// older installation is not taken in its place unseen.
FoundBuildTools FindBuildTools(BuildToolsSystem& system);

// Whether a file or folder whose owner is `ownerTrusted` (the
// administrators, the system, TrustedInstaller or this process's user)
// and whose access list is `list` lets anyone else change it: any allow
// entry for another trustee with a right to write, append, add or delete
// entries, delete it, or change its list or owner; a list that is not
// there (everyone may do all) or holds entries not weighed counts as
// such. Deny entries are not weighed: a group's member may be allowed
// elsewhere. A drive's root is weighed only for the rights that replace
// what it holds (deleting an entry, changing its list or owner): every
// root lets users add folders of their own.
// (`trusted` says who, beside the owner, is trusted.)
class Trustees {
 public:
  virtual bool Trusted(const SID* sid) const = 0;

 protected:
  ~Trustees() = default;
};
bool ChangeableByOthers(bool ownerTrusted, const AccessList& list, bool isRoot,
                        const Trustees& trusted);

// The command line for the system's cmd.exe (`cmd`, its full path) that
// runs `vcvars` and then, if that succeeded, `command`:
//   "<cmd>" /d /v:off /s /c ""<vcvars>" && <command>"
// /s makes cmd take the text between the first and the last quote as it
// is, so the script's path keeps its own quotes, in which cmd reads "&",
// "^", "(", ")" and spaces as plain characters; /d keeps the user's
// AutoRun commands (which may change the directory) out; /v:off keeps
// "!" plain. A "%" would still be expanded inside quotes, and no Windows
// name holds a '"': a path with either (or a control character) gives
// nothing.
std::optional<std::string> CommandLineThroughScript(std::string_view cmd, std::string_view vcvars,
                                                    std::string_view command);

}  // namespace halvex
