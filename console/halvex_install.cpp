#include "halvex_install.h"

#include <exception>

#include "build_launch.h"
#include "command_line.h"
#include "console_output.h"
#include "halvex_version.h"
#include "install_run.h"
#include "reporting_file_system.h"

namespace halvex::console {

namespace {

constexpr char ProgramName[] = "halvex-install";

void LaunchBuildAndReport() {
  LaunchBuild();
  WriteLine(Stream::Output, std::string("Started ") + BuildCommand);
}

void SkipBuild() {}

int Install(const CommandLine& commandLine) {
  try {
    ReportingFileSystem files(SystemFileSystem());
    RunInstall(commandLine.settings,
               InstallServices{files, commandLine.startBuild ? LaunchBuildAndReport : SkipBuild});
    return ExitSuccess;
  } catch (const std::exception& error) {  // an InstallError, or out of memory
    WriteLine(Stream::Error, std::string(ProgramName) + ": " + error.what());
    return ExitRunFailed;
  }
}

}  // namespace

int RunHalvexInstall(const std::vector<std::string>& arguments) {
  CommandLine commandLine;
  try {
    commandLine = ParseCommandLine(arguments);
  } catch (const UsageError& error) {
    WriteLine(Stream::Error, std::string(ProgramName) + ": " + error.what());
    WriteLine(Stream::Error, std::string("Try '") + ProgramName + " --help' for more information.");
    return ExitUsageError;
  }
  switch (commandLine.request) {
    case Request::ShowHelp:
      for (const std::string& line : HelpLines()) WriteLine(Stream::Output, line);
      return ExitSuccess;
    case Request::ShowVersion:
      WriteLine(Stream::Output, std::string(ProgramName) + " " + HALVEX_VERSION_TEXT);
      return ExitSuccess;
    case Request::Install:
      break;
  }
  return Install(commandLine);
}

}  // namespace halvex::console
