// halvex-install end to end: the real program started as an administrator's
// script would start it, with its exit status, its output and the files it
// leaves. The stand-in nmake records whether and how the build started.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "build_tree_path.h"
#include "child_process.h"
#include "pause.h"
#include "test_files.h"

#ifdef _WIN32
#include <windows.h>

#include "utf16_win32.h"
#else
#include <cerrno>
#include <system_error>
#endif

namespace halvex::testing {
namespace {

using Arguments = std::vector<std::string>;

#ifdef _WIN32
constexpr char LineEnd[] = "\r\n";
constexpr char Separator[] = "\\";
constexpr char SearchPathSeparator[] = ";";
// A toolbox directory relative to the working directory, as typed (UTF-8),
// and as both files hold it: in code page 1252, typed and with slashes.
const std::string ToolboxDir = "tools\\halvex Gr\xC3\xB6\xC3\x9F" "e";
const std::string ToolboxDirInFile = "tools\\halvex Gr\xF6\xDF" "e";
const std::string ToolboxSlashesInFile = "tools/halvex Gr\xF6\xDF" "e";
const std::string MissingDir = "missing\\halvex";
constexpr std::uint32_t MissingDirectoryError = ERROR_PATH_NOT_FOUND;
constexpr std::uint32_t MissingProgramError = ERROR_FILE_NOT_FOUND;
const std::string BuildShowRequest = "3";  // SW_SHOWMAXIMIZED

std::string PlatformDescription(std::uint32_t number) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, number, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer, length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.pop_back();
  }
  return FromUtf16(text);
}
#else
constexpr char LineEnd[] = "\n";
constexpr char Separator[] = "/";
constexpr char SearchPathSeparator[] = ":";
// On POSIX the files hold the directory's UTF-8 bytes as they are.
const std::string ToolboxDir = "tools/halvex Gr\xC3\xB6\xC3\x9F" "e";
const std::string ToolboxDirInFile = ToolboxDir;
const std::string ToolboxSlashesInFile = ToolboxDir;
const std::string MissingDir = "missing/halvex";
constexpr std::uint32_t MissingDirectoryError = ENOENT;
constexpr std::uint32_t MissingProgramError = ENOENT;
const std::string BuildShowRequest = "none";

std::string PlatformDescription(std::uint32_t number) {
  return std::generic_category().message(static_cast<int>(number));
}
#endif

// Typed with backslashes on both platforms: on POSIX a backslash is an
// ordinary character, still turned into "/" in the slash forms.
const std::string ScilabDir = "D:\\Program Files\\scilab-2.7";

const std::string ExpectedPathIncl =
    "SCIDIR=D:/Program Files/scilab-2.7\r\n"
    "HALVEXDIR=" + ToolboxSlashesInFile + "\r\n"
    "HALVEXDIR1=" + ToolboxDirInFile + "\r\n"
    "SCIDIR1=D:\\Program Files\\scilab-2.7\r\n";

const std::string ExpectedLoaderScript =
    "mode(-1)\r\n"
    "// Path \r\n"
    "HALVEX='" + ToolboxSlashesInFile + "';\r\n"
    "\r\n"
    "// Macros \r\n"
    "printf('Loading Halvex macros ...')\r\n"
    "halvexlib=lib(HALVEX+'/macros/halvex/');\r\n"
    "\r\n"
    "// Routines\r\n"
    "printf('Loading Halvex routines ...')\r\n"
    "functions=['ilu0';'ilut';'ilutp';'iluk';'ilud';'iludp';'milu0';'splsolve';'spusolve';"
    "'triangular';'mminfo';'mmread';'mmwrite'];\r\n"
    "addinter(HALVEX+'/routines/halvex/libhalvex.dll','libhalvex',functions);\r\n"
    "\r\n"
    "// Help\r\n"
    "printf('Loading Halvex help pages ...')\r\n"
    "%helps = [%helps;\r\n"
    "HALVEX+'/man/halvex','Halvex functions';\r\n"
    "];\r\n"
    "\r\n"
    "// Demos\r\n"
    "printf('Preparing Halvex demos ...')\r\n"
    "demolist = [demolist;\r\n"
    "'Halvex' , HALVEX+'/demos/halvex/halvex.dem';\r\n"
    "];\r\n"
    "\r\n"
    "// Message\r\n"
    "printf('---------------------------------------')\r\n"
    "printf('Halvex toolbox has just been installed.')\r\n"
    "printf('To know new available functions:')\r\n"
    "printf('At Scilab prompt, enter:')\r\n"
    "printf('--> help halvex')\r\n"
    "printf('---------------------------------------')\r\n"
    "\r\n";

// Lines of output as the program prints them.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + LineEnd;
  return text;
}

const std::string WroteBothFiles = Lines({
    "Wrote " + ToolboxDir + Separator + "Path.incl",
    "Wrote " + ToolboxDir + Separator + "halvex.sce",
});

const std::string HelpText = Lines({
    "Usage: halvex-install [--scilab-dir DIR] [--halvex-dir DIR] [--no-build]",
    "Writes Path.incl and halvex.sce into the Halvex toolbox directory, then",
    "starts the toolbox build \"nmake /f Makefile.mak\" in the current",
    "directory without waiting for it.",
    "",
    "  --scilab-dir DIR  the Scilab directory (default C:\\scilab\\scilab-2.6)",
    "  --halvex-dir DIR  the toolbox directory, which must exist",
    "                    (default C:\\scilab\\halvex)",
    "  --no-build        write both files, start nothing",
    "  -h, --help        show this help and exit",
    "  --version         show the version and exit",
    "",
    "Exit status: 0 done, 1 the installation failed, 2 usage error.",
});

enum class Nmake { OnSearchPath, Missing };

class HalvexInstallProgram : public ::testing::Test {
 protected:
  HalvexInstallProgram() { MakeDirectory(work / ToolboxDir); }

  // Runs halvex-install in `work`. It reads no environment: PATH matters
  // only to the platform's search for nmake, and the log variable only to
  // the stand-in nmake.
  ChildResult Run(const Arguments& arguments, Nmake nmake = Nmake::OnSearchPath) {
    const std::string path = nmake == Nmake::OnSearchPath
                                 ? BuildTreePath(HALVEX_FAKE_NMAKE_DIR) + SearchPathSeparator +
                                       EnvironmentVariable("PATH")
                                 : emptyDirectory.Path();
    return RunToEnd({BuildTreePath(HALVEX_INSTALL_PROGRAM),
                     arguments,
                     work.Path(),
                     {{"PATH", path}, {"HALVEX_FAKE_NMAKE_LOG", NmakeLog()}}});
  }

  std::string NmakeLog() const { return records / "nmake.log"; }

  // The stand-in nmake runs on after halvex-install has ended: wait for
  // its whole record (its last line is "show=...").
  std::string WaitForNmakeLog() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string log;
    while (std::chrono::steady_clock::now() < deadline) {
      if (PathExists(NmakeLog())) {
        log = ReadFileBytes(NmakeLog());
        if (log.find("\nshow=") != std::string::npos && log.back() == '\n') break;
      }
      Pause(20);
    }
    return log;
  }

  // Windows keeps a directory while a process works in it, so the work
  // directory outlives the test unless it waits for the build to end.
  void RemoveWorkOnceTheBuildHasEnded() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::filesystem::path directory = std::filesystem::u8path(work.Path());
    std::error_code ignored;
    for (;;) {
      std::filesystem::remove_all(directory, ignored);
      if (!std::filesystem::exists(directory, ignored)) return;
      if (std::chrono::steady_clock::now() >= deadline) return;
      Pause(20);
    }
  }

  std::vector<std::string> ToolboxEntries() const { return DirectoryEntries(work / ToolboxDir); }
  std::string Installed(const std::string& name) const {
    return ReadFileBytes(work / (ToolboxDir + Separator + name));
  }

  ScratchDirectory work;
  ScratchDirectory records;
  ScratchDirectory emptyDirectory;
};

TEST_F(HalvexInstallProgram, NoBuildWritesBothFilesStartsNothingAndSaysSo) {
  const ChildResult result = Run({"--scilab-dir=" + ScilabDir, "--halvex-dir", ToolboxDir,
                                  "--no-build"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, WroteBothFiles);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(ToolboxEntries(), (std::vector<std::string>{"Path.incl", "halvex.sce"}));
  EXPECT_EQ(Installed("Path.incl"), ExpectedPathIncl);
  EXPECT_EQ(Installed("halvex.sce"), ExpectedLoaderScript);
  EXPECT_FALSE(PathExists(NmakeLog()));
}

TEST_F(HalvexInstallProgram, InstallWritesBothFilesAndStartsTheBuildInItsWorkingDirectory) {
  const ChildResult result = Run({"--halvex-dir", ToolboxDir, "--scilab-dir", ScilabDir});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, WroteBothFiles + Lines({"Started nmake /f Makefile.mak"}));
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(Installed("Path.incl"), ExpectedPathIncl);
  EXPECT_EQ(Installed("halvex.sce"), ExpectedLoaderScript);
  EXPECT_EQ(WaitForNmakeLog(), "command=nmake /f Makefile.mak\ncwd=" + work.Path() +
                                   "\nshow=" + BuildShowRequest + "\n");
  RemoveWorkOnceTheBuildHasEnded();
}

TEST_F(HalvexInstallProgram, MissingToolboxDirectoryFailsBeforeWritingAnything) {
  const ChildResult result = Run({"--scilab-dir", ScilabDir, "--halvex-dir", MissingDir});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, Lines({"halvex-install: Cannot write \"" + MissingDir + Separator +
                                  "Path.incl\": error " + std::to_string(MissingDirectoryError) +
                                  ": " + PlatformDescription(MissingDirectoryError)}));
  EXPECT_EQ(DirectoryEntries(work.Path()), std::vector<std::string>{"tools"});
  EXPECT_FALSE(PathExists(NmakeLog()));
}

TEST_F(HalvexInstallProgram, MissingNmakeFailsAfterBothFilesAreWritten) {
  const ChildResult result =
      Run({"--scilab-dir", ScilabDir, "--halvex-dir", ToolboxDir}, Nmake::Missing);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.output, WroteBothFiles);
  EXPECT_EQ(result.errors,
            Lines({"halvex-install: Cannot start \"nmake /f Makefile.mak\": error " +
                   std::to_string(MissingProgramError) + ": " +
                   PlatformDescription(MissingProgramError)}));
  EXPECT_EQ(Installed("Path.incl"), ExpectedPathIncl);
  EXPECT_EQ(Installed("halvex.sce"), ExpectedLoaderScript);
  EXPECT_FALSE(PathExists(NmakeLog()));
}

TEST_F(HalvexInstallProgram, UsageErrorsExitWithTwoAndDoNothing) {
  const struct {
    Arguments arguments;
    std::string reason;
  } cases[] = {
      {{"--halvex-dir", ToolboxDir, "--bogus"}, "unknown option '--bogus'"},
      {{"--halvex-dir", ToolboxDir, "extra"}, "unexpected argument 'extra'"},
      {{"--no-build", "--halvex-dir"}, "option '--halvex-dir' needs a directory"},
      {{"--halvex-dir", ToolboxDir, "--halvex-dir", ToolboxDir},
       "option '--halvex-dir' given twice"},
      {{"--halvex-dir", ToolboxDir, "--no-build=yes"}, "option '--no-build' takes no value"},
  };
  for (const auto& usage : cases) {
    SCOPED_TRACE(usage.reason);
    const ChildResult result = Run(usage.arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, Lines({"halvex-install: " + usage.reason,
                                    "Try 'halvex-install --help' for more information."}));
    EXPECT_EQ(ToolboxEntries(), std::vector<std::string>{});
    EXPECT_FALSE(PathExists(NmakeLog()));
  }
}

TEST_F(HalvexInstallProgram, HelpAndVersionPrintAndDoNothingElse) {
  const struct {
    Arguments arguments;
    std::string output;
  } cases[] = {
      {{"--help"}, HelpText},
      {{"-h"}, HelpText},
      {{"--halvex-dir", ToolboxDir, "--help"}, HelpText},
      {{"--version"}, Lines({std::string("halvex-install ") + HALVEX_VERSION})},
  };
  for (const auto& request : cases) {
    SCOPED_TRACE(request.arguments.back());
    const ChildResult result = Run(request.arguments);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, request.output);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(ToolboxEntries(), std::vector<std::string>{});
    EXPECT_FALSE(PathExists(NmakeLog()));
  }
}

}  // namespace
}  // namespace halvex::testing
