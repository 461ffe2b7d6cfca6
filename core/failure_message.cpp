#include "failure_message.h"

#include <utility>

#include "directory_check.h"
#include "loader_script.h"
#include "path_incl.h"
#include "shortened_text.h"
#include "shown_text.h"
#include "write_target.h"

namespace halvex {

namespace {

std::string Quoted(std::string_view directory) {
  return "\"" + ShortenedInTheMiddle(directory) + "\"";
}

// Where the file `name` could not be written: the Halvex directory, or,
// when it is a link there, the directory of the file the link leads to.
std::string NotWrittenIn(const char* name, const InstallSettings& settings, FileSystem& files) {
  const std::string path = FilePathIn(settings.HalvexDir, name);
  std::string target;
  UnfollowedLink stop;
  if (!files.FinalTarget(path, target, stop) && stop.reason == UnfollowedLink::Reason::None &&
      target != path) {
    return std::string(name) + " in the Halvex directory is a link to " + Quoted(target) +
           ", which could not be written in its directory " + Quoted(DirectoryPart(target)) + ".";
  }
  return std::string(name) + " could not be written in the Halvex directory " +
         Quoted(settings.HalvexDir) + ".";
}

// The first file could not be written.
std::vector<std::string> FirstFileFailure(const InstallSettings& settings, FileSystem& files,
                                          const std::string& platformLine) {
  const PathKind kind = files.KindOf(ToolboxDirectoryOf(settings));
  // Looked at first: a trailing space may be dropped when the system looks
  // the directory up, which then seems to exist. Where the directory as
  // typed is none, the slip is the cause, and the system's line would only
  // repeat the path as typed.
  if (std::string typing = TypingSlip("Halvex", settings.HalvexDir); !typing.empty()) {
    if (kind != PathKind::Directory) return {std::move(typing), "Nothing was written."};
    return {std::move(typing), platformLine, "Nothing was written."};
  }
  const std::string named = "The Halvex directory " + Quoted(settings.HalvexDir);
  switch (kind) {
    case PathKind::Missing:
      return {named + " does not exist.", platformLine, "Nothing was written."};
    case PathKind::File:
      return {named + " is a file, not a directory.", platformLine, "Nothing was written."};
    case PathKind::Directory: break;
  }
  return {NotWrittenIn(PathInclName, settings, files), platformLine, "Nothing was written."};
}

// A build that did not start: where the files went and where the build
// runs (the current directory, which the user may not have thought of),
// then why, then how to start it by hand.
std::vector<std::string> BuildFailure(const InstallOutcome& outcome,
                                      const InstallSettings& settings,
                                      const std::string& buildDirectory) {
  const std::string written = std::string(PathInclName) + " and " + LoaderScriptName +
                              " were written in the Halvex directory " +
                              Quoted(ToolboxDirectoryOf(settings));
  const std::string runsIn =
      buildDirectory.empty() ? "" : "the current directory, " + Quoted(buildDirectory);
  if (!outcome.error.HasNumber()) {
    return {written + ", but the build was not started: it runs in " +
                (runsIn.empty() ? "the current directory" : runsIn) + ", which holds no " +
                BuildMakefileName + ".",
            std::string("To build the toolbox, run \"") + BuildCommand +
                "\" in the Halvex directory from a Developer Command Prompt, or start the "
                "installer from that directory."};
  }
  return {written + ", but the build could not be started" +
              (runsIn.empty() ? "" : " in " + runsIn) + ".",
          PlatformSentence(outcome.error),
          std::string("nmake comes with the Visual C++ build tools. Open a Developer "
                      "Command Prompt, change to the Halvex directory and run \"") +
              BuildCommand + "\" there, or start the installer from that prompt."};
}

}  // namespace

std::string PlatformSentence(const Error& error) {
  if (!error.HasNumber()) return error.Action();  // a sentence of its own
  std::string sentence =
      Error(ShortenedInTheMiddle(error.Action()), error.Number(), ShownText(error.Description()))
          .Message();
  if (sentence.back() != '.') sentence += '.';
  return sentence;
}

std::vector<std::string> FailureMessage(const InstallOutcome& outcome,
                                        const InstallSettings& settings, FileSystem& files,
                                        ProcessLauncher& launcher) {
  if (outcome.step == InstallStep::Build) {
    return BuildFailure(outcome, settings, launcher.WorkingDirectory());
  }
  const std::string platformLine = PlatformSentence(outcome.error);
  if (!outcome.error.HasNumber()) return {platformLine};

  switch (outcome.step) {
    case InstallStep::Lock:
      // A slip of typing is the cause, whatever the lock met: the message
      // says so, and nothing of the lock.
      if (std::string typing = TypingSlip("Halvex", settings.HalvexDir); !typing.empty()) {
        return {std::move(typing), "Nothing was written."};
      }
      return {std::string("The lock file ") + InstallLockName +
                  ", which keeps two installations into the Halvex directory " +
                  Quoted(settings.HalvexDir) + " apart, could not be made or opened there.",
              platformLine, "Nothing was written."};
    case InstallStep::PathIncl: return FirstFileFailure(settings, files, platformLine);
    case InstallStep::LoaderScript:
      return {NotWrittenIn(LoaderScriptName, settings, files), platformLine,
              std::string(PathInclName) + " had already been written; " + LoaderScriptName +
                  " was left as it was, and the build was not started."};
    case InstallStep::None:
    case InstallStep::Build:
    case InstallStep::CheckDirectories:
    case InstallStep::CheckLinks: break;
  }
  return {platformLine};
}

std::string JoinedParagraphs(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& sentence : sentences) text += (text.empty() ? "" : "\n\n") + sentence;
  return text;
}

std::string JoinedLine(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& sentence : sentences) text += (text.empty() ? "" : " ") + sentence;
  return text;
}

}  // namespace halvex
