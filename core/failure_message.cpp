#include "failure_message.h"

#include "directory_check.h"
#include "loader_script.h"
#include "path_incl.h"
#include "shortened_text.h"

namespace halvex {

namespace {

std::string Quoted(std::string_view directory) {
  return "\"" + ShortenedInTheMiddle(directory) + "\"";
}

// The first sentence when the first file could not be written.
std::string FirstFileTrouble(const InstallSettings& settings, FileSystem& files) {
  const std::string named = "The Halvex directory " + Quoted(settings.HalvexDir);
  // Looked at first: a trailing space may be dropped when the system looks
  // the directory up, which then seems to exist.
  const std::string typing = TypingTrouble(settings.HalvexDir);
  if (!typing.empty()) return named + " " + typing;
  switch (files.KindOf(ToolboxDirectoryOf(settings))) {
    case PathKind::Missing: return named + " does not exist.";
    case PathKind::File: return named + " is a file, not a directory.";
    case PathKind::Directory: break;
  }
  return std::string(PathInclName) + " could not be written in the Halvex directory " +
         Quoted(settings.HalvexDir) + ".";
}

}  // namespace

std::string PlatformSentence(const Error& error) {
  if (!error.HasNumber()) return error.Action();  // a sentence of its own
  std::string sentence =
      Error(ShortenedInTheMiddle(error.Action()), error.Number(), error.Description()).Message();
  if (sentence.back() != '.') sentence += '.';
  return sentence;
}

std::vector<std::string> FailureMessage(const InstallOutcome& outcome,
                                        const InstallSettings& settings, FileSystem& files) {
  const std::string platformLine = PlatformSentence(outcome.error);
  if (!outcome.error.HasNumber()) return {platformLine};

  switch (outcome.step) {
    case InstallStep::Lock:
      if (!TypingTrouble(settings.HalvexDir).empty()) {
        return {FirstFileTrouble(settings, files), platformLine, "Nothing was written."};
      }
      return {std::string("The lock file ") + InstallLockName +
                  ", which keeps two installations into the Halvex directory " +
                  Quoted(settings.HalvexDir) + " apart, could not be made or opened there.",
              platformLine, "Nothing was written."};
    case InstallStep::PathIncl:
      return {FirstFileTrouble(settings, files), platformLine, "Nothing was written."};
    case InstallStep::LoaderScript:
      return {std::string(LoaderScriptName) + " could not be written in the Halvex directory " +
                  Quoted(settings.HalvexDir) + ".",
              platformLine,
              std::string(PathInclName) + " had already been written; " + LoaderScriptName +
                  " was left as it was, and the build was not started."};
    case InstallStep::Build:
      return {std::string(PathInclName) + " and " + LoaderScriptName +
                  " were written, but the build could not be started.",
              platformLine,
              std::string("nmake comes with the Visual C++ build tools. Open a Developer "
                          "Command Prompt, change to the Halvex directory and run \"") +
                  BuildCommand + "\" there, or start the installer from that prompt."};
    case InstallStep::None:
    case InstallStep::CheckDirectories: break;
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
