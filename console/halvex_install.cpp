#include "console/halvex_install.h"

#include "console/command_line.h"
#include "console/console_output.h"
#include "core/failure_message.h"
#include "halvex_version.h"
#include "core/install_run.h"
#include "platform/joined_text.h"
#include "platform/number_text.h"
#include "console/reporting_services.h"

namespace halvex::console {

using namespace std::string_view_literals;

namespace {

constexpr std::string_view ProgramName = "halvex-install";
constexpr std::string_view VersionLine = "halvex-install " HALVEX_VERSION_TEXT;

// What follows the help when the desktop shell started it.
constexpr std::string_view StartedOnItsOwnText =
    "\n"
    "Nothing was installed: run halvex-install from a Command Prompt or a script.\n"
    "Press Enter to close this window.\n";

// Errors go to stderr; one that cannot be written there either still
// shows in the exit status.
void Complain(std::string_view text, OutputCodePage codePage) {
  (void)WriteLine(Stream::Error, Joined({ProgramName, ": "sv, text}), codePage);
}

// --wait: how the started build went, as the exit status says it.
int WaitForTheBuild(ProcessLauncher& launcher, OutputCodePage codePage) {
  std::uint32_t exitCode = 0;
  if (Error error = launcher.WaitForStarted(exitCode)) {
    Complain(Joined({"The build was started, but how it went is not known: "sv,
                     PlatformSentence(error)}),
             codePage);
    return ExitBuildFailed;
  }
  if (exitCode == 0) return ExitSuccess;
  constexpr std::string_view Build = BuildCommand;
  std::string complaint = Joined({"The build \""sv, Build, "\" failed with exit code "sv});
  AppendDecimalText(complaint, exitCode);
  complaint += '.';
  Complain(complaint, codePage);
  return ExitBuildFailed;
}

// The system's services, each told to standard output as it acts.
int Install(const CommandLine& commandLine, const InstallServices& system, OutputReport& report) {
  ReportingFileSystem files(system.files, report);
  ReportingLauncher reportingLauncher(system.launcher, report, system.workingDirectory);
  NoLauncher noLauncher;
  ProcessLauncher& launcher =
      commandLine.startBuild ? static_cast<ProcessLauncher&>(reportingLauncher) : noLauncher;
  ReportingLockWait wait(ProgramName, report.CodePage(), system.currentRoot);
  InstallServices services{files,           launcher,      system.locks,           system.clock,
                           system.encoding, system.random, system.workingDirectory,
                           system.currentRoot};
  services.lockWait = &wait;
  const InstallOutcome outcome = RunInstall(commandLine.settings, services);
  if (outcome.Failed()) {
    Complain(JoinedLine(FailureMessage(outcome, ChosenIn::CommandLine)), report.CodePage());
    // Both files are written by the time the build's directory is looked at.
    const bool written =
        outcome.step == InstallStep::CheckBuildDirectory || outcome.step == InstallStep::Build;
    return written ? ExitBuildNotStarted : ExitRunFailed;
  }
  if (!commandLine.waitForBuild) return ExitSuccess;
  return WaitForTheBuild(launcher, report.CodePage());
}

int Run(const CommandLine& commandLine, const InstallServices& system, OutputReport& report) {
  switch (commandLine.request) {
    case Request::ShowHelp:
      report.Lines(HelpText());
      return ExitSuccess;
    case Request::ShowVersion:
      report.Line(VersionLine);
      return ExitSuccess;
    case Request::Install: break;
  }
  return Install(commandLine, system, report);
}

}  // namespace

int RunHalvexInstall(const std::vector<std::string>& arguments, ProgramStart& start) {
  const CommandLine commandLine = ParseCommandLine(arguments);
  const InstallServices system = SystemServices();
  // One code page for the run's every line, from what its lines may show
  // (a current directory that cannot be read shows in none).
  const OutputCodePage codePage =
      StandardOutputCodePage({commandLine.settings.ScilabDir, commandLine.settings.HalvexDir,
                              system.workingDirectory.value, commandLine.usageError});
  // A double-click in Explorer installs nothing: the console would close
  // before anyone could read what was done. The help stays to be read.
  // Whatever else starts it without arguments (a script, a task, a
  // service) means the documented defaults and must never wait.
  if (arguments.empty() && start.ByTheDesktopShell()) {
    OutputReport report(codePage);
    report.Lines(HelpText());
    report.Lines(StartedOnItsOwnText);
    start.WaitForEnter();
    return ExitSuccess;
  }
  if (!commandLine.usageError.empty()) {
    Complain(commandLine.usageError, codePage);
    (void)WriteLine(Stream::Error, "Try 'halvex-install --help' for more information."sv, codePage);
    return ExitUsageError;
  }
  // Standard output, for the whole of the one run a process makes.
  OutputReport report(codePage);
  const int status = Run(commandLine, system, report);
  const Error& lost = report.Failure();
  if (!lost) return status;
  // Whatever was installed stays installed; the caller learns that it was
  // not told about it.
  Complain(PlatformSentence(lost), codePage);
  return status == ExitSuccess ? ExitOutputLost : status;
}

}  // namespace halvex::console
