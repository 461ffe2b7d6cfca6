#include "halvex_install.h"

#include "build_launch.h"
#include "command_line.h"
#include "console_output.h"
#include "install_run.h"
#include "reporting_file_system.h"

namespace halvex::console {

namespace {

constexpr char ProgramName[] = "halvex-install";

Error LaunchBuildAndReport() {
  if (Error error = LaunchBuild()) return error;
  WriteLine(Stream::Output, std::string("Started ") + BuildCommand);
  return {};
}

Error SkipBuild() { return {}; }

int Install(const CommandLine& commandLine) {
  ReportingFileSystem files(SystemFileSystem());
  const Error error = RunInstall(
      commandLine.settings,
      InstallServices{files, commandLine.startBuild ? LaunchBuildAndReport : SkipBuild});
  if (!error) return ExitSuccess;
  WriteLine(Stream::Error, std::string(ProgramName) + ": " + error.Message());
  return error.Step() == InstallStep::Build ? ExitBuildNotStarted : ExitRunFailed;
}

}  // namespace

int RunHalvexInstall(const std::vector<std::string>& arguments) {
  const CommandLine commandLine = ParseCommandLine(arguments);
  if (!commandLine.usageError.empty()) {
    WriteLine(Stream::Error, std::string(ProgramName) + ": " + commandLine.usageError);
    WriteLine(Stream::Error, std::string("Try '") + ProgramName + " --help' for more information.");
    return ExitUsageError;
  }
  switch (commandLine.request) {
    case Request::ShowHelp:
      for (const std::string& line : HelpLines()) WriteLine(Stream::Output, line);
      return ExitSuccess;
    case Request::ShowVersion:
      WriteLine(Stream::Output, std::string(ProgramName) + " " + HALVEX_VERSION);
      return ExitSuccess;
    case Request::Install:
      break;
  }
  return Install(commandLine);
}

}  // namespace halvex::console
