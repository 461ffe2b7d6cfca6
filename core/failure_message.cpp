#include "core/failure_message.h"

#include <utility>

#include "core/directory_check.h"
#include "platform/joined_text.h"
#include "core/loader_script.h"
#include "core/path_incl.h"
#include "core/shortened_text.h"
#include "core/shown_text.h"
#include "core/write_target.h"

namespace halvex {

namespace {

constexpr char NothingWritten[] = "Nothing was written.";

std::string Quoted(std::string_view directory) {
  return Joined({"\"", ShortenedInTheMiddle(directory), "\""});
}

// Where the file `name` could not be written: the Halvex directory (as
// `namedDirectory` names it), or, when a link there led its bytes
// elsewhere (`writtenTo`), the directory of that file.
std::string NotWrittenIn(const char* name, const InstallOutcome& outcome,
                         const std::string& namedDirectory) {
  const std::string& writtenTo = outcome.path;
  if (!writtenTo.empty()) {
    return Joined({name, " in the Halvex directory is a link to ", Quoted(writtenTo),
                   ", which could not be written in its directory ",
                   Quoted(DirectoryPart(writtenTo)), "."});
  }
  return Joined({name, " could not be written in the Halvex directory ", namedDirectory, "."});
}

// The platform's line for `error` as a sentence, but doing `action`: the
// number, and the description shown as ShownText shows it.
std::string NumberedSentence(std::string_view action, const Error& error) {
  std::string sentence = SystemErrorLine(action, error.Number(), ShownText(error.Description()));
  if (sentence.back() != '.') sentence += '.';
  return sentence;
}

// What to do where nmake could not be started: install the tools it
// comes with, or start where they are set up.
std::string BuildToolsAdvice() {
  return Joined(
      {"nmake comes with the Visual C++ build tools: install the Build Tools for Visual "
       "Studio with their C++ workload (\"Desktop development with C++\") and install "
       "again, or open their Developer Command Prompt, change to the Halvex directory and "
       "run \"",
       BuildCommand, "\" there, or start the installer from that prompt."});
}

// A build that did not start: where the files went and where the build
// runs (the current directory, which the user may not have thought of),
// then why, then how to start it by hand. Before the start, a system
// error is the current directory that could not be read, and a refusal
// the makefile that is not there.
std::vector<std::string> BuildFailure(const InstallOutcome& outcome,
                                      const std::string& namedDirectory) {
  const std::string& buildDirectory = outcome.path;
  // The first sentence starts with where the files went, and each case
  // adds its reason to it in place rather than copying that start.
  std::string sentence = Joined({PathInclName, " and ", LoaderScriptName,
                                 " were written in the Halvex directory ", namedDirectory});
  const std::string runsIn =
      buildDirectory.empty() ? "" : Joined({"the current directory, ", Quoted(buildDirectory)});
  const std::string howToBuild =
      Joined({"To build the toolbox, run \"", BuildCommand,
              "\" in the Halvex directory from a Developer Command Prompt, or start the "
              "installer from that directory."});
  if (outcome.step == InstallStep::CheckBuildDirectory && outcome.error.HasNumber()) {
    // The system's error is the reason, said in the same sentence.
    sentence += ", but the build could not be started: ";
    sentence += NumberedSentence("the current directory could not be read", outcome.error);
    return {std::move(sentence), howToBuild};
  }
  if (outcome.step == InstallStep::CheckBuildDirectory) {  // no makefile there
    sentence += ", but the build was not started: it runs in ";
    sentence += runsIn.empty() ? std::string_view("the current directory") : runsIn;
    sentence += ", which holds no ";
    sentence += BuildMakefileName;
    sentence += '.';
    return {std::move(sentence), howToBuild};
  }
  sentence += ", but the build could not be started";
  if (!runsIn.empty()) {
    sentence += " in ";
    sentence += runsIn;
  }
  sentence += '.';
  return {std::move(sentence), PlatformSentence(outcome.error), BuildToolsAdvice()};
}

// What has the lock file's name, in a few words.
const char* ObstacleWords(LockObstacle obstacle) {
  switch (obstacle) {
    case LockObstacle::SymbolicLink: return "a symbolic link";
    case LockObstacle::Link: return "a link";
    case LockObstacle::Directory: return "a directory";
    case LockObstacle::SpecialFile: return "a device or other special file";
    case LockObstacle::ReadOnlyFile: return "a read-only file";
    case LockObstacle::FileNotEmpty: return "a file that is not empty";
    case LockObstacle::NotWritable: return "a file that this user may not write";
    case LockObstacle::None: break;
  }
  return "something else";
}

}  // namespace

std::string PlatformSentence(const Error& error) {
  switch (error.Kind()) {
    case ErrorKind::Refusal: return error.Action();  // a sentence of its own
    case ErrorKind::LinkNotFollowed: return UnfollowedLinkSentence(error.Link());
    case ErrorKind::System:
    case ErrorKind::NameTaken: break;
    default: return error.Message();
  }
  return NumberedSentence(ShortenedInTheMiddle(error.Action()), error);
}

std::string NamedDirectory(const std::string& directory, const std::string& root) {
  if (!directory.empty()) return Quoted(directory);
  std::string named = "\"\" (empty, so the root ";
  if (root.size() == 3 && root[1] == ':' && root[2] == '\\') {
    named += "of drive ";
    named += root[0];
    named += ':';
  } else if (root.empty()) {
    named += "of the current drive";
  } else {
    named += Quoted(root);
  }
  named += ')';
  return named;
}

std::string MissingDirectoryAdvice(ChosenIn chosenIn) {
  return chosenIn == ChosenIn::Window
             ? "Unpack the toolbox there first, or pick its folder with \"...\"."
             : "Unpack the toolbox there first, or give its folder with --halvex-dir.";
}

std::vector<std::string> FailureMessage(const InstallOutcome& outcome, ChosenIn chosenIn) {
  const Error& error = outcome.error;
  // The Halvex directory, as most sentences name it.
  const std::string namedDirectory = NamedDirectory(outcome.directory, outcome.root);
  switch (error.Kind()) {
    case ErrorKind::HeldByAnother:
      return {Joined({"Another installation into ", namedDirectory,
                      " is running; try again when it has finished. ", NothingWritten})};
    case ErrorKind::InTheWay: {
      // Another user's, in a directory with the sticky bit, only its owner
      // (or the directory's) may move: the most this run can do is say
      // whose it is.
      const Obstacle& obstacle = error.ObstacleInTheWay();
      const bool ownerNamed = !obstacle.ownerName.empty();
      const bool ownerKnown = ownerNamed || !obstacle.ownerId.empty();
      return {Joined(
          {Quoted(outcome.path), " is ", ObstacleWords(obstacle.what),
           ownerKnown ? ", owned by another user (" : "",
           ownerKnown && !ownerNamed ? "user ID " : "",
           // "" where the owner is not known: both are empty then.
           ShownText(ownerNamed ? obstacle.ownerName : obstacle.ownerId), ownerKnown ? ")" : "",
           ", where the installer keeps the lock file that stops two installations "
           "at once; it was left as it is. Move or rename it",
           ownerKnown ? ", or ask its owner to" : "", ", then install again. ", NothingWritten})};
    }
    case ErrorKind::LinkNotFollowed:
      return {Joined({UnfollowedLinkSentence(error.Link()), " ", NothingWritten})};
    default: break;
  }
  if (outcome.step == InstallStep::CheckBuildDirectory || outcome.step == InstallStep::Build) {
    return BuildFailure(outcome, namedDirectory);
  }
  const std::string platformLine = PlatformSentence(error);
  if (!error.HasNumber()) return {platformLine};  // a sentence of its own
  if (outcome.step == InstallStep::Lock || outcome.step == InstallStep::PathIncl) {
    // A slip of typing around the directory, where it could not be used,
    // is the cause: said first, and the system's line only where the
    // directory was there to write in (elsewhere it would only repeat the
    // path as typed).
    if (std::string slip = TypingSlipSentence("Halvex", outcome.directory); !slip.empty()) {
      if (outcome.step == InstallStep::PathIncl) {
        return {std::move(slip), platformLine, NothingWritten};
      }
      return {std::move(slip), NothingWritten};
    }
  }
  switch (outcome.step) {
    case InstallStep::Lock:
      switch (outcome.directoryKind) {
        case PathKind::Missing:
          return {Joined({"The Halvex directory ", namedDirectory, " does not exist."}),
                  platformLine, NothingWritten, MissingDirectoryAdvice(chosenIn)};
        case PathKind::File:
          return {Joined({"The Halvex directory ", namedDirectory, " is a file, not a directory."}),
                  platformLine, NothingWritten};
        case PathKind::Directory:
          return {Joined({"The lock file ", InstallLockName,
                          ", which keeps two installations into the Halvex directory ",
                          namedDirectory, " apart, could not be made or opened there."}),
                  platformLine, NothingWritten};
      }
      break;
    case InstallStep::PathIncl:
      return {NotWrittenIn(PathInclName, outcome, namedDirectory), platformLine, NothingWritten};
    case InstallStep::LoaderScript:
      return {NotWrittenIn(LoaderScriptName, outcome, namedDirectory), platformLine,
              Joined({PathInclName, " had already been written; ", LoaderScriptName,
                      " was left as it was, and the build was not started."})};
    default: break;
  }
  return {platformLine};
}

std::string JoinedParagraphs(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& sentence : sentences) {
    if (!text.empty()) text += "\n\n";
    text += sentence;
  }
  return text;
}

std::string JoinedLine(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& sentence : sentences) {
    if (!text.empty()) text += ' ';
    text += sentence;
  }
  return text;
}

}  // namespace halvex
