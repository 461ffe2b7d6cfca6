// What the user is told of each way a run can fail: what went wrong in
// their terms, the platform's line unchanged, and what was written.
#include "platform/current_root.h"
#include "core/failure_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/expected_messages.h"
#include "tests/support/file_system_doubles.h"
#include "core/install_run.h"
#include "tests/support/launcher_doubles.h"
#include "tests/support/platform_errors.h"
#include "tests/support/run_services.h"
#include "tests/support/test_environment.h"
#include "tests/support/test_files.h"
#include "core/write_target.h"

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

  NoLauncher noBuild;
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
    std::string advice = "";  // what to do, where the message says it after what was written
  } cases[] = {
      {"missing directory", missing, testing::ServicesWith(SystemFileSystem(), noBuild),
       "The Halvex directory \"" + missing + "\" does not exist.",
       "Cannot write " + in(missing, "Path.incl"), testing::MissingDirectoryError,
       "Nothing was written.", testing::MissingDirectoryAdviceInWindow},
      {"a file as the directory", aFile, testing::ServicesWith(SystemFileSystem(), noBuild),
       "The Halvex directory \"" + aFile + "\" is a file, not a directory.",
       "Cannot write " + in(aFile, "Path.incl"), testing::DirectoryIsAFileError,
       "Nothing was written."},
      {"halvex.sce refused", toolbox, testing::ServicesWith(scriptRefused, noBuild),
       "halvex.sce could not be written in the Halvex directory \"" + toolbox + "\".",
       "Cannot write " + in(toolbox, "halvex.sce"), testing::ReadOnlyError,
       "Path.incl had already been written; halvex.sce was left as it was, and the build was "
       "not started."},
      {"missing nmake", toolbox, SystemServices(),
       "Path.incl and halvex.sce were written in the Halvex directory \"" + toolbox +
           "\", but the build could not be started in the current directory, \"" + work.Path() +
           "\".",
       "Cannot start \"nmake /f Makefile.mak\"", testing::ProgramNotFoundError,
       testing::BuildAdvice},
      {"a 40,000-character directory", tooLong, testing::ServicesWith(SystemFileSystem(), noBuild),
       "The Halvex directory \"" + Shortened(tooLong) + "\" does not exist.",
       Shortened("Cannot write " + in(tooLong, "Path.incl")), ThePlatformsNumber,
       "Nothing was written.", testing::MissingDirectoryAdviceInWindow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const InstallSettings settings{"C:\\scilab\\scilab-2.6", c.halvexDir};
    const InstallOutcome outcome = RunInstall(settings, c.services);
    ASSERT_TRUE(outcome.Failed());
    ASSERT_TRUE(outcome.error.HasNumber());
    const std::uint32_t number = c.number == ThePlatformsNumber ? outcome.error.Number() : c.number;
    Sentences expected{c.wrong, PlatformLine(c.action, number), c.written};
    if (!c.advice.empty()) expected.push_back(c.advice);
    EXPECT_EQ(FailureMessage(outcome), expected);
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
    const InstallOutcome outcome =
        RunInstall(settings, testing::ServicesWith(SystemFileSystem(), launcher));
    ASSERT_TRUE(outcome.Failed());
    EXPECT_EQ(outcome.step, InstallStep::CheckBuildDirectory);
    EXPECT_EQ(FailureMessage(outcome), c.message);
    EXPECT_EQ(launcher.Record(), "") << "a build that could only fail was started";
  }
}

// A refusal is a sentence of its own, its directory shortened like any.
TEST(FailureMessage, RefusalIsItsOwnSentence) {
  const std::string directory = std::string(200, 'd') + "\n";
  const InstallSettings settings{"C:\\s", directory};
  NoLauncher noBuild;
  const InstallOutcome outcome =
      RunInstall(settings, testing::ServicesWith(SystemFileSystem(), noBuild));
  ASSERT_TRUE(outcome.Failed());
  EXPECT_EQ(FailureMessage(outcome),
            Sentences{"The Halvex directory \"" + Shortened(std::string(200, 'd') + "[U+000A]") +
                      "\" holds the control character U+000A, which no file name may hold. "
                      "Nothing was written."});
}

// A link that is not followed, as the platform found it: named, with whose
// it is (by name, or by the system's number where the account has none) or
// where it leads, and what to do.
TEST(FailureMessage, LinkNotFollowedIsNamedWithWhoseItIsOrWhereItLeads) {
  using Reason = UnfollowedLink::Reason;
  const std::string end = "; it was left as it is. Remove it, then install again.";
  const struct {
    UnfollowedLink link;
    std::string sentence;
  } cases[] = {
      {{Reason::OtherOwner, "D/Path.incl", "", "mallory", "1001"},
       "\"D/Path.incl\" is a symbolic link that belongs to another user (mallory): the installer "
       "does not write through a link that someone else could have put there" +
           end},
      {{Reason::OtherOwner, "D/halvex.sce", "", "", "S-1-5-21-1-2-3-1001"},
       "\"D/halvex.sce\" is a symbolic link that belongs to another user (user ID "
       "S-1-5-21-1-2-3-1001): the installer does not write through a link that someone else "
       "could have put there" +
           end},
      {{Reason::LeadsToDirectory, "D/Path.incl", "E/inner", "", ""},
       "\"D/Path.incl\" is a symbolic link to the directory \"E/inner\", which the file cannot "
       "replace" +
           end},
      {{Reason::LeadsToSpecialFile, "D/halvex.sce", "E/null", "", ""},
       "\"D/halvex.sce\" is a symbolic link to \"E/null\", a device or other special file, which "
       "the installer does not replace" +
           end},
      {{Reason::None, "D/Path.incl", "", "", ""}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnfollowedLinkSentence(c.link), c.sentence);
  }
}

// Each cause, as the run hands it over, told in whole sentences: made
// from the outcome alone, whatever the disk holds now (none of these
// directories exists here).
TEST(FailureMessage, EachCauseIsToldFromTheOutcomeAlone) {
  const std::string d = std::string("D") + PathSeparator;
  const InstallSettings settings{"C:\\s", d + "halvex"};
  const std::string toolbox = "\"" + settings.HalvexDir + "\"";
  const Error denied("Cannot write \"" + d + "halvex" + PathSeparator + "Path.incl\"", 5,
                     "Access is denied.");
  const std::string deniedLine =
      "Cannot write \"" + d + "halvex" + PathSeparator + "Path.incl\": error 5: Access is denied.";
  const Error lockDenied("Cannot lock \"" + d + "halvex" + PathSeparator + "halvex-setup.lock\"", 5,
                         "Access is denied.");
  const Error scriptFull("Cannot write \"" + d + "halvex" + PathSeparator + "halvex.sce\"", 112,
                         "There is not enough space on the disk.");
  const std::string scriptFullLine =
      "Cannot write \"" + d + "halvex" + PathSeparator +
      "halvex.sce\": error 112: There is not enough space on the disk.";
  const std::string lockPath = d + "halvex" + PathSeparator + "halvex-setup.lock";
  // An outcome of `step`, stopped by `error`, naming `path`, as the run
  // hands it over.
  const auto at = [](InstallStep step, Error error, std::string path = {},
                     PathKind directoryKind = PathKind::Directory) {
    InstallOutcome outcome{step, std::move(error), std::move(path)};
    outcome.directoryKind = directoryKind;
    return outcome;
  };
  const Error refused = Error::Refusal("refused");
  const std::string Nothing = "Nothing was written.";
  const std::string Kept =
      "Path.incl had already been written; halvex.sce was left as it was, and the build was not "
      "started.";
  const std::string written =
      "Path.incl and halvex.sce were written in the Halvex directory " + toolbox + ", ";
  const struct {
    const char* what;
    InstallOutcome outcome;
    InstallSettings settings;
    Sentences told;
  } cases[] = {
      {"missing directory",
       at(InstallStep::Lock, denied, lockPath, PathKind::Missing),
       settings,
       {"The Halvex directory " + toolbox + " does not exist.", deniedLine, Nothing,
        testing::MissingDirectoryAdviceInWindow}},
      {"a file as the directory",
       at(InstallStep::Lock, denied, lockPath, PathKind::File),
       settings,
       {"The Halvex directory " + toolbox + " is a file, not a directory.", deniedLine, Nothing}},
      {"typing slip where the lock failed",
       at(InstallStep::Lock, denied, lockPath, PathKind::Missing),
       {"C:\\s", settings.HalvexDir + " "},
       {"The Halvex directory \"" + settings.HalvexDir +
            " \" ends with a space: type it without it.",
        Nothing}},
      {"typing slip where the first file failed",
       at(InstallStep::PathIncl, denied),
       {"C:\\s", " " + settings.HalvexDir},
       {"The Halvex directory \" " + settings.HalvexDir +
            "\" starts with a space: type it without it.",
        deniedLine, Nothing}},
      // The slip is the cause only where the directory could not be used,
      // decided here from the directory the outcome carries.
      {"typing slip where another installation held the lock",
       at(InstallStep::Lock, Error::HeldByAnother(), lockPath),
       {"C:\\s", settings.HalvexDir + " "},
       {"Another installation into \"" + settings.HalvexDir +
        " \" is running; try again when it has finished. Nothing was written."}},
      {"typing slip where the second file failed",
       at(InstallStep::LoaderScript, scriptFull),
       {"C:\\s", settings.HalvexDir + " "},
       {"halvex.sce could not be written in the Halvex directory \"" + settings.HalvexDir + " \".",
        scriptFullLine, Kept}},
      {"lock held",
       at(InstallStep::Lock, Error::HeldByAnother(), lockPath),
       settings,
       {"Another installation into " + toolbox +
        " is running; try again when it has finished. Nothing was written."}},
      {"lock in the way",
       at(InstallStep::Lock, Error::InTheWay(LockObstacle::Directory), lockPath),
       settings,
       {"\"" + lockPath +
        "\" is a directory, where the installer keeps the lock file that stops two "
        "installations at once; it was left as it is. Move or rename it, then install again. "
        "Nothing was written."}},
      {"lock failed",
       at(InstallStep::Lock, lockDenied, lockPath),
       settings,
       {"The lock file halvex-setup.lock, which keeps two installations into the Halvex "
        "directory " +
            toolbox + " apart, could not be made or opened there.",
        "Cannot lock \"" + lockPath + "\": error 5: Access is denied.", Nothing}},
      {"link refused",
       at(InstallStep::CheckLinks, Error::LinkNotFollowed({UnfollowedLink::Reason::LeadsToDirectory,
                                                           d + "Path.incl", d + "inner", "", ""})),
       settings,
       {"\"" + d + "Path.incl\" is a symbolic link to the directory \"" + d +
        "inner\", which the file cannot replace; it was left as it is. Remove it, then install "
        "again. Nothing was written."}},
      {"first file not written",
       at(InstallStep::PathIncl, denied),
       settings,
       {"Path.incl could not be written in the Halvex directory " + toolbox + ".", deniedLine,
        Nothing}},
      {"script not written",
       at(InstallStep::LoaderScript, scriptFull),
       settings,
       {"halvex.sce could not be written in the Halvex directory " + toolbox + ".", scriptFullLine,
        Kept}},
      {"script not written through a link",
       at(InstallStep::LoaderScript, scriptFull, d + "shared" + PathSeparator + "halvex.sce"),
       settings,
       {"halvex.sce in the Halvex directory is a link to \"" + d + "shared" + PathSeparator +
            "halvex.sce\", which could not be written in its directory \"" + d + "shared\".",
        scriptFullLine, Kept}},
      {"a write refused with a sentence of its own",
       at(InstallStep::PathIncl, Error::Refusal("Cannot replace it: told so.")),
       settings,
       {"Cannot replace it: told so."}},
      {"no Makefile.mak",
       at(InstallStep::CheckBuildDirectory, refused, d + "work"),
       settings,
       {written + "but the build was not started: it runs in the current directory, \"" + d +
            "work\", which holds no Makefile.mak.",
        "To build the toolbox, run \"nmake /f Makefile.mak\" in the Halvex directory from a "
        "Developer Command Prompt, or start the installer from that directory."}},
      {"nmake not started",
       at(InstallStep::Build,
          Error("Cannot start \"nmake /f Makefile.mak\"", 2,
                "The system cannot find the file specified."),
          d + "work"),
       settings,
       {written + "but the build could not be started in the current directory, \"" + d + "work\".",
        "Cannot start \"nmake /f Makefile.mak\": error 2: The system cannot find the file "
        "specified.",
        testing::BuildAdvice}},
      {"nmake not started where the launcher cannot say where",
       at(InstallStep::Build, Error("Cannot start \"nmake /f Makefile.mak\"", 2,
                                    "The system cannot find the file specified.")),
       settings,
       {written + "but the build could not be started.",
        "Cannot start \"nmake /f Makefile.mak\": error 2: The system cannot find the file "
        "specified.",
        testing::BuildAdvice}},
      {"a refusal with no cause of its own",
       {InstallStep::CheckTypedDirectories, Error::Refusal("The directory is refused.")},
       settings,
       {"The directory is refused."}},
      {"a failure outside the run",
       {InstallStep::None, Error("Cannot show the folder dialog", 8, "Not enough memory")},
       settings,
       {"Cannot show the folder dialog: error 8: Not enough memory."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallOutcome outcome = c.outcome;
    outcome.directory = c.settings.HalvexDir;
    EXPECT_EQ(FailureMessage(outcome), c.told);
  }
}

TEST(FailureMessage, JoinsItsSentencesAsParagraphsOrOnOneLine) {
  const Sentences sentences{"One.", "Two: error 5.", "Three."};
  EXPECT_EQ(JoinedParagraphs(sentences), "One.\n\nTwo: error 5.\n\nThree.");
  EXPECT_EQ(JoinedLine(sentences), "One. Two: error 5. Three.");
}

// The texts a message takes from outside, each as the user must see it:
// a slip of typing said first and in the user's terms, with nothing of the
// lock; a directory shown once, with every quote of the message in its
// place; no bidirectional control that would turn the rest round; no
// byte that is not UTF-8 passed on raw, an overlong lead among them (no
// UTF-8 decoder may take 0xC0 0x80 for U+0000).
TEST(FailureMessage, EachTextFromOutsideIsShownSoThatTheMessageReadsRight) {
  ScratchDirectory scratch;
  const std::string toolbox = scratch / "toolbox";
  testing::MakeDirectory(toolbox);
  const std::string e = "\xE2\x80\xA6";         // …
  const std::string override = "\xE2\x80\xAE";  // U+202E, right-to-left override
  const std::string pop = "\xE2\x80\xAC";       // U+202C, its closer
  const std::string circle = "\xE2\x97\x8C";    // U+25CC, dotted circle
  const auto acutes = [](std::size_t n) {       // U+0301, combining
    std::string marks;
    for (std::size_t i = 0; i < n; ++i) marks += "\xCC\x81";
    return marks;
  };
  const std::string Written = "Nothing was written.";
  // A directory that is not there, shown as `shown`.
  const auto missing = [&](const std::string& shown) {
    return Sentences{"The Halvex directory \"" + shown + "\" does not exist.",
                     PlatformLine("Cannot write \"" + shown + PathSeparator + "Path.incl\"",
                                  testing::MissingDirectoryError),
                     Written, testing::MissingDirectoryAdviceInWindow};
  };
  // What a slip of typing gets: its sentence, and on Windows, where no
  // path can hold a quote, the same as a refusal before the run.
  const auto slip = [&](const std::string& sentence, bool refusedOnWindows) {
#ifdef _WIN32
    if (refusedOnWindows) return Sentences{sentence + " " + Written};
#endif
    (void)refusedOnWindows;
    return Sentences{sentence, Written};
  };
  // A character the file encoding lacks, refused on Windows by name.
  const auto lacking = [&](const std::string& shown, const std::string& character,
                           const Sentences& elsewhere) {
#ifdef _WIN32
    return Sentences{"The Halvex directory \"" + shown + "\" holds the character " + character +
                     ", which Path.incl and halvex.sce cannot hold: they are written in this "
                     "system's Windows ANSI code page (" +
                     SystemFileEncoding().Name() + "), which has no such character. " + Written +
                     " " + testing::CodePageAdvice(SystemFileEncoding().Name())};
#else
    (void)shown, (void)character;
#endif
    return elsewhere;
  };
  // A name in a directory that is not there, short enough on every system
  // (the temporary directory's own path differs between Windows versions)
  // that no message shortens it, joined as bytes (not as a path, which
  // needs valid UTF-8).
#ifdef _WIN32
  const std::string nowhere = "C:\\halvex-test-nowhere";
#else
  const std::string nowhere = "/halvex-test-nowhere";
#endif
  const auto in = [&](const std::string& name) { return nowhere + PathSeparator + name; };
  const std::string longName = std::string(150, 'q');
  const std::string overridden = scratch / ("a" + override + "b");
  const std::string overriddenShown = scratch / "a[U+202E]b";
  const struct {
    const char* what;
    std::string halvexDir;
    Sentences expected;
  } cases[] = {
      {"double quotes around it", "\"" + toolbox + "\"",
       slip("The Halvex directory \"" + toolbox +
                "\" has double quotes around it: type it without them.",
            true)},
      {"double quotes around a long one, shortened between them", "\"" + scratch / longName + "\"",
       slip("The Halvex directory " + ("\"" + scratch / longName).substr(0, 49) + e +
                longName.substr(0, 48) + "\" has double quotes around it: type it without them.",
            true)},
      {"double quotes and a space outside them", " \"" + toolbox + "\"",
       slip("The Halvex directory \"" + toolbox +
                "\" has double quotes around it and a space outside them: type it without the "
                "quotes and the space.",
            true)},
      {"a space at the end", toolbox + " ",
       slip("The Halvex directory \"" + toolbox + " \" ends with a space: type it without it.",
            false)},
      {"a space at the start", " " + toolbox,
       slip("The Halvex directory \" " + toolbox + "\" starts with a space: type it without it.",
            false)},
      {"a space at both ends", " " + toolbox + " ",
       slip("The Halvex directory \" " + toolbox +
                " \" starts and ends with a space: type it without them.",
            false)},
      {"a right-to-left override", overridden,
       lacking(overriddenShown, "U+202E", missing(overriddenShown))},
      {"an override closed within it", scratch / (override + "ab" + pop),
       lacking(scratch / "[U+202E]ab[U+202C]", "U+202E", missing(scratch / "[U+202E]ab[U+202C]"))},
      {"combining marks alone", acutes(3),
       lacking(circle + acutes(3), "\"" + circle + acutes(1) + "\" (U+0301)",
               missing(circle + acutes(3)))},
      {"bytes that are not UTF-8",
       in("a\xFF\xFE"
          "b"),
       missing(in("a\\xFF\\xFEb"))},
      {"an overlong lead 0xC0", in("a\xC0\x80"), missing(in("a\\xC0\\x80"))},
      {"an overlong lead 0xC1", in("a\xC1\xBF"), missing(in("a\\xC1\\xBF"))},
  };
  NoLauncher noBuild;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const InstallSettings settings{"C:\\s", c.halvexDir};
    const InstallOutcome outcome =
        RunInstall(settings, testing::ServicesWith(SystemFileSystem(), noBuild));
    ASSERT_TRUE(outcome.Failed());
    EXPECT_EQ(FailureMessage(outcome), c.expected);
    EXPECT_EQ(testing::DirectoryEntries(toolbox), Sentences{});
  }
}

// The system's own sentence is shown as any text from outside: an override
// in its description is named, not obeyed.
TEST(FailureMessage, SystemsDescriptionIsShownAsAnyTextFromOutside) {
  const std::string override = "\xE2\x80\xAE";  // U+202E
  const InstallSettings settings{"C:\\s", "C:\\h"};
  InstallOutcome outcome{InstallStep::LoaderScript, Error("Cannot write \"C:\\h\\halvex.sce\"", 5,
                                                          "Denied " + override + "elbat ni")};
  outcome.directory = settings.HalvexDir;
  EXPECT_EQ(FailureMessage(outcome),
            (Sentences{"halvex.sce could not be written in the Halvex directory \"C:\\h\".",
                       "Cannot write \"C:\\h\\halvex.sce\": error 5: Denied [U+202E]elbat ni.",
                       "Path.incl had already been written; halvex.sce was left as it was, and the "
                       "build was not started."}));
}

// An empty toolbox directory, which the system takes as the root of the
// current drive, is named as that root in words, never as a bare "\";
// any other is quoted as typed.
TEST(NamedDirectory, AnEmptyOneIsTheCurrentDrivesRootInWords) {
  const struct {
    std::string directory;
    std::string root;
    std::string named;
  } cases[] = {
      {"", "C:\\", "\"\" (empty, so the root of drive C:)"},
      {"", "D:\\", "\"\" (empty, so the root of drive D:)"},
      {"", "\\\\server\\share\\", "\"\" (empty, so the root \"\\\\server\\share\\\")"},
      {"", "/", "\"\" (empty, so the root \"/\")"},
      {"", "", "\"\" (empty, so the root of the current drive)"},
      {"\\", "C:\\", "\"\\\""},
      {"C:\\h", "C:\\", "\"C:\\h\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory + " at " + c.root);
    EXPECT_EQ(NamedDirectory(c.directory, c.root), c.named);
  }
}

// The message of a run whose empty directory's Path.incl could not be
// written names that root, as the window shows it.
TEST(FailureMessage, AnEmptyDirectoryIsNamedAsTheCurrentDrivesRoot) {
  const InstallSettings settings{"C:\\s", ""};
  InstallOutcome outcome{InstallStep::PathIncl, Error("Cannot write \"\\Path.incl\"", 5, "Denied")};
  outcome.directory = settings.HalvexDir;
  outcome.root = CurrentRoot();
  EXPECT_EQ(FailureMessage(outcome),
            (Sentences{"Path.incl could not be written in the Halvex directory " +
                           NamedDirectory("", CurrentRoot()) + ".",
                       "Cannot write \"\\Path.incl\": error 5: Denied.", "Nothing was written."}));
#ifdef _WIN32
  const std::string root = CurrentRoot();
  ASSERT_EQ(root.size(), 3u);
  EXPECT_EQ(NamedDirectory("", root),
            std::string("\"\" (empty, so the root of drive ") + root[0] + ":)");
#endif
}

}  // namespace
}  // namespace halvex
