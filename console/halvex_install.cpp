#include "halvex_install.h"

#include "build_launch.h"
#include "command_line.h"
#include "console_output.h"
#include "failure_message.h"
#include "halvex_version.h"
#include "install_run.h"
#include "reporting_file_system.h"

namespace halvex::console {

namespace {

constexpr char ProgramName[] = "halvex-install";

// Standard output, for the whole of the one run a process makes.
OutputReport& Report() {
  static OutputReport report;
  return report;
}

Error LaunchBuildAndReport() {
  if (Error error = LaunchBuild()) return error;
  Report().Line(std::string("Started ") + BuildCommand + " in " + BuildDirectory());
  return {};
}

Error SkipBuild() { return {}; }

// Errors go to stderr; one that cannot be written there either still
// shows in the exit status.
void Complain(const std::string& text) {
  (void)WriteLine(Stream::Error, std::string(ProgramName) + ": " + text);
}

int Install(const CommandLine& commandLine) {
  ReportingFileSystem files(SystemFileSystem(), Report());
  const Error error = RunInstall(
      commandLine.settings,
      InstallServices{files, commandLine.startBuild ? LaunchBuildAndReport : SkipBuild});
  if (!error) return ExitSuccess;
  Complain(JoinedLine(FailureMessage(error, commandLine.settings)));
  return error.Step() == InstallStep::Build ? ExitBuildNotStarted : ExitRunFailed;
}

int Run(const CommandLine& commandLine) {
  switch (commandLine.request) {
    case Request::ShowHelp:
      for (const std::string& line : HelpLines()) Report().Line(line);
      return ExitSuccess;
    case Request::ShowVersion:
      Report().Line(std::string(ProgramName) + " " + HALVEX_VERSION_TEXT);
      return ExitSuccess;
    case Request::Install:
      break;
  }
  return Install(commandLine);
}

}  // namespace

std::vector<std::string> StartedOnItsOwnLines() {
  return {
      "",
      "Nothing was installed: run halvex-install from a Command Prompt or a script.",
      "Press Enter to close this window.",
  };
}

int RunHalvexInstall(const std::vector<std::string>& arguments) {
  // A double-click in Explorer installs nothing: the console would close
  // before anyone could read what was done. The help stays to be read.
  if (arguments.empty() && AloneOnItsConsole()) {
    for (const std::string& line : HelpLines()) Report().Line(line);
    for (const std::string& line : StartedOnItsOwnLines()) Report().Line(line);
    WaitForEnter();
    return ExitSuccess;
  }
  const CommandLine commandLine = ParseCommandLine(arguments);
  if (!commandLine.usageError.empty()) {
    Complain(commandLine.usageError);
    (void)WriteLine(Stream::Error,
                    std::string("Try '") + ProgramName + " --help' for more information.");
    return ExitUsageError;
  }
  const int status = Run(commandLine);
  const Error& lost = Report().Failure();
  if (!lost) return status;
  // Whatever was installed stays installed; the caller learns that it was
  // not told about it.
  Complain(PlatformSentence(lost));
  return status == ExitSuccess ? ExitOutputLost : status;
}

}  // namespace halvex::console
