// What the user is told of each way a run can fail: what went wrong in
// their terms, the platform's line unchanged, and what was written.
#include "failure_message.h"
#include "shortened_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install_run.h"
#include "launcher_doubles.h"
#include "expected_messages.h"
#include "file_system_doubles.h"
#include "install_run.h"
#include "platform_errors.h"
#include "test_environment.h"
#include "test_files.h"

namespace halvex {
namespace {

using testing::PlatformLine;
using testing::ScratchDirectory;
using Sentences = std::vector<std::string>;

// Whatever number the platform gives for a path it cannot take at all.
constexpr std::uint32_t ThePlatformsNumber = 0;

// `text` as a message shows a long one: its first and last 49 characters
// (here all one byte each) around "…".
std::string Shortened(const std::string& text) {
  return text.substr(0, 49) + "\xE2\x80\xA6" + text.substr(text.size() - 49);
}

TEST(FailureMessage, SaysWhatWentWrongThePlatformsLineAndWhatWasWritten) {
  ScratchDirectory scratch, emptyPath;
  const std::string toolbox = scratch / "toolbox";
  const std::string missing = scratch / "halvx";
  const std::string aFile = scratch / "a file";
  const std::string tooLong = scratch / std::string(40000, 'd');
  testing::MakeDirectory(toolbox);
  testing::WriteFileBytes(aFile, "x");
  const auto in = [](const std::string& directory, const char* name) {
    return "\"" + directory + PathSeparator + name + "\"";
  };
  testing::EnvironmentOverride path("PATH", emptyPath.Path());
  // Where the build runs, with its makefile: only nmake is missing.
  ScratchDirectory work;
  testing::WriteFileBytes(work / "Makefile.mak", "");
  testing::CurrentDirectoryOverride directory(work.Path());

  testing::NoBuildLauncher noBuild;
  testing::FaultyFileSystem scriptRefused(testing::FaultyFileSystem::Step::CheckReplaceable,
                                          testing::ReadOnlyError, 2);
  // Each message: what went wrong, the platform's line (what was being
  // done, the number, the platform's description), what was written.
  const struct {
    const char* what;
    std::string halvexDir;
    InstallServices services;
    std::string wrong;
    std::string action;
    std::uint32_t number;
    std::string written;
  } cases[] = {
      {"missing directory",
       missing,
       {SystemFileSystem(), noBuild},
       "The Halvex directory \"" + missing + "\" does not exist.",
       "Cannot write " + in(missing, "Path.incl"),
       testing::MissingDirectoryError,
       "Nothing was written."},
      {"a file as the directory",
       aFile,
       {SystemFileSystem(), noBuild},
       "The Halvex directory \"" + aFile + "\" is a file, not a directory.",
       "Cannot write " + in(aFile, "Path.incl"),
       testing::DirectoryIsAFileError,
       "Nothing was written."},
      {"halvex.sce refused",
       toolbox,
       {scriptRefused, noBuild},
       "halvex.sce could not be written in the Halvex directory \"" + toolbox + "\".",
       "Cannot write " + in(toolbox, "halvex.sce"),
       testing::ReadOnlyError,
       "Path.incl had already been written; halvex.sce was left as it was, and the build was "
       "not started."},
      {"missing nmake", toolbox, SystemServices(),
       "Path.incl and halvex.sce were written in the Halvex directory \"" + toolbox +
           "\", but the build could not be started in the current directory, \"" + work.Path() +
           "\".",
       "Cannot start \"nmake /f Makefile.mak\"", testing::ProgramNotFoundError,
       testing::BuildAdvice},
      {"a 40,000-character directory",
       tooLong,
       {SystemFileSystem(), noBuild},
       "The Halvex directory \"" + Shortened(tooLong) + "\" does not exist.",
       Shortened("Cannot write " + in(tooLong, "Path.incl")),
       ThePlatformsNumber,
       "Nothing was written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const InstallSettings settings{"C:\\scilab\\scilab-2.6", c.halvexDir};
    const InstallOutcome outcome = RunInstall(settings, c.services);
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome.error.HasNumber());
    const std::uint32_t number = c.number == ThePlatformsNumber ? outcome.error.Number() : c.number;
    EXPECT_EQ(FailureMessage(outcome, settings),
              (Sentences{c.wrong, PlatformLine(c.action, number), c.written}));
  }
}

// A build that did not start names the directory that got the files and
// the one the build runs in; one that could only fail (no Makefile.mak
// there) says how to start it in the toolbox directory instead.
TEST(FailureMessage, BuildNotStartedNamesTheToolboxAndTheBuildsDirectory) {
  ScratchDirectory scratch, record, emptyPath;
  const std::string toolbox = scratch / "toolbox";
  const std::string work = scratch / "Downloads";
  const std::string longWork = scratch / std::string(200, 'w');
  for (const std::string& directory : {toolbox, work, longWork}) testing::MakeDirectory(directory);
  // Its parent's makefile is not the build's.
  testing::WriteFileBytes(scratch / "Makefile.mak", "");
  testing::EnvironmentOverride path("PATH", emptyPath.Path());
  const std::string written =
      "Path.incl and halvex.sce were written in the Halvex directory \"" + toolbox + "\", ";
  const std::string howToBuild =
      "To build the toolbox, run \"nmake /f Makefile.mak\" in the Halvex directory from a "
      "Developer Command Prompt, or start the installer from that directory.";
  const struct {
    const char* what;
    std::string workingDirectory;
    Sentences message;
  } cases[] = {
      {"no Makefile.mak",
       work,
       {written + "but the build was not started: it runs in the current directory, \"" + work +
            "\", which holds no Makefile.mak.",
        howToBuild}},
      {"no Makefile.mak in a long directory",
       longWork,
       {written + "but the build was not started: it runs in the current directory, \"" +
            Shortened(longWork) + "\", which holds no Makefile.mak.",
        howToBuild}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RecordingLauncher launcher(toolbox, record / "build-started", c.workingDirectory);
    const InstallSettings settings{"C:\\s", toolbox};
    const InstallOutcome outcome = RunInstall(settings, {SystemFileSystem(), launcher});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome.step, InstallStep::Build);
    EXPECT_EQ(FailureMessage(outcome, settings, SystemFileSystem(), launcher), c.message);
    EXPECT_EQ(launcher.Record(), "") << "a build that could only fail was started";
  }
}

// A refusal is a sentence of its own, its directory shortened like any.
TEST(FailureMessage, RefusalIsItsOwnSentence) {
  const std::string directory = std::string(200, 'd') + "\n";
  const InstallSettings settings{"C:\\s", directory};
  testing::NoBuildLauncher noBuild;
  const InstallOutcome outcome = RunInstall(settings, {SystemFileSystem(), noBuild});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(FailureMessage(outcome, settings),
            Sentences{"The Halvex directory \"" + Shortened(std::string(200, 'd') + "[U+000A]") +
                      "\" holds the control character U+000A, which no file name may hold. "
                      "Nothing was written."});
}

TEST(FailureMessage, JoinsItsSentencesAsParagraphsOrOnOneLine) {
  const Sentences sentences{"One.", "Two: error 5.", "Three."};
  EXPECT_EQ(JoinedParagraphs(sentences), "One.\n\nTwo: error 5.\n\nThree.");
  EXPECT_EQ(JoinedLine(sentences), "One. Two: error 5. Three.");
}

// Shortened by characters, never inside one: a multi-byte character at
// either cut stays whole.
TEST(FailureMessage, LongTextsAreShortenedInTheMiddleByCharacters) {
  const std::string umlaut = "\xC3\xBC";  // ü, two bytes
  std::string manyUmlauts;
  for (int i = 0; i < 200; ++i) manyUmlauts += umlaut;
  std::string fortyNine;
  for (int i = 0; i < 49; ++i) fortyNine += umlaut;
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {std::string(100, 'x'), std::string(100, 'x')},
      {std::string(101, 'x'), std::string(49, 'x') + "\xE2\x80\xA6" + std::string(49, 'x')},
      {manyUmlauts, fortyNine + "\xE2\x80\xA6" + fortyNine},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortenedInTheMiddle(c.text), c.shown) << c.text.size() << " bytes";
  }
}

// Where the cuts fall: never between a letter and what shows with it, and
// every bidirectional control a piece opens is closed at its end.
TEST(FailureMessage, ShortenerCutsOnlyBetweenWholeCharactersAndClosesWhatItOpens) {
  const std::string e = "\xE2\x80\xA6";           // …
  const std::string acute = "\xCC\x81";           // U+0301, combining
  const std::string joiner = "\xE2\x80\x8D";      // U+200D
  const std::string selector = "\xEF\xB8\x8F";    // U+FE0F
  const std::string override = "\xE2\x80\xAE";    // U+202E, right-to-left override
  const std::string pop = "\xE2\x80\xAC";         // U+202C
  const std::string isolate = "\xE2\x81\xA7";     // U+2067, right-to-left isolate
  const std::string popIsolate = "\xE2\x81\xA9";  // U+2069
  const auto x = [](std::size_t n) { return std::string(n, 'x'); };
  const auto y = [](std::size_t n) { return std::string(n, 'y'); };
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"mark after the start's last letter", x(48) + "e" + acute + y(60), x(48) + e + y(49)},
      {"mark at the end's first place", x(60) + "e" + acute + y(48), x(49) + e + y(48)},
      {"joined pair across the start's cut", x(48) + joiner + "z" + y(60), x(47) + e + y(49)},
      {"variation selector at the end's first place", x(60) + selector + y(48), x(49) + e + y(48)},
      {"override opened in the start", override + x(120), override + x(48) + pop + e + x(49)},
      {"isolate opened in the end", x(120) + isolate + y(10),
       x(49) + e + x(38) + isolate + y(10) + popIsolate},
      {"override closed within the start", override + "z" + pop + x(120),
       override + "z" + pop + x(46) + e + x(49)},
      {"closer whose opener was cut away", override + x(120) + pop + y(10),
       override + x(48) + pop + e + x(38) + pop + y(10)},
      {"short text leaving an override open", override + "abc", override + "abc" + pop},
      {"stray bytes, one character each", std::string(200, '\xFF'),
       std::string(49, '\xFF') + e + std::string(49, '\xFF')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortenedInTheMiddle(c.text), c.shown) << c.what;
  }
}

// Quotes around the directory, as Explorer's "Copy as path" gives it, or a
// space at either end: the message says so. (Refused before anything on
// Windows, where no path can hold a quote; said when the run fails
// elsewhere, and for spaces everywhere.)
TEST(FailureMessage, QuotesAndSpacesAroundTheDirectoryAreSaid) {
  ScratchDirectory scratch;
  const std::string toolbox = scratch / "toolbox";
  testing::MakeDirectory(toolbox);
  const struct {
    std::string halvexDir;
    std::string trouble;
  } cases[] = {
      {"\"" + toolbox + "\"", "has quotes around it: type it without them."},
      {toolbox + " ", "ends with a space: type it without it."},
      {" " + toolbox, "starts with a space: type it without it."},
      {" " + toolbox + " ", "starts and ends with a space: type it without them."},
  };
  testing::NoBuildLauncher noBuild;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.halvexDir);
    const InstallSettings settings{"C:\\s", c.halvexDir};
    const InstallOutcome outcome = RunInstall(settings, {SystemFileSystem(), noBuild});
    ASSERT_TRUE(outcome);
    const std::string wrong = "The Halvex directory \"" + c.halvexDir + "\" " + c.trouble;
    if (outcome.error.HasNumber()) {
      EXPECT_EQ(FailureMessage(outcome, settings),
                (Sentences{wrong, PlatformSentence(outcome.error), "Nothing was written."}));
    } else {
      EXPECT_EQ(FailureMessage(outcome, settings), Sentences{wrong + " Nothing was written."});
    }
    EXPECT_EQ(testing::DirectoryEntries(toolbox), Sentences{});
  }
}

}  // namespace
}  // namespace halvex
