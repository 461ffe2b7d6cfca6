// The real halvex-setup.exe, used from its keyboard and its close box:
// what reaches the files and the build, what ends the program, and how a
// failed installation is shown.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/build_tools_stand_in.h"
#include "tests/support/build_tree_path.h"
#include "tests/support/expected_files.h"
#include "tests/support/expected_messages.h"
#include "window/form1_controls.h"
#include "core/install_lock.h"
#include "core/install_settings.h"
#include "window/installer_window.h"
#include "tests/window/program_fixture.h"
#include "tests/window/setup_program.h"
#include "tests/support/test_environment.h"
#include "tests/support/test_files.h"
#include "platform/win32/utf16_win32.h"

namespace halvex::testing {
namespace {

template <typename Case>
std::string NameOfCase(const ::testing::TestParamInfo<Case>& tested) {
  return tested.param.name;
}

std::string DefaultPathIncl() {
  return ExpectedPathIncl("C:/scilab/scilab-2.6", "C:/scilab/halvex", "C:\\scilab\\halvex",
                          "C:\\scilab\\scilab-2.6");
}

// --- Install with the defaults ----------------------------------------------

struct KeyCase {
  const char* name;
  WORD key;
};

class InstallAtStart : public ProgramTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(InstallAtStart, WritesBothFilesIntoTheDefaultToolboxAndStartsTheBuild) {
  auto program = Start();
  ASSERT_EQ(program->FocusName(), L"Command1");
  program->Press(GetParam().key);

  EXPECT_EQ(program->WaitForExit(), ExitStatusDone);
  EXPECT_EQ(ReadFileBytes(DefaultHalvexFile("Path.incl")), DefaultPathIncl());
  EXPECT_EQ(ReadFileBytes(DefaultHalvexFile("halvex.sce")),
            ExpectedLoaderScript("C:/scilab/halvex"));
  ExpectBuildStarted();
}

INSTANTIATE_TEST_SUITE_P(Keys, InstallAtStart,
                         ::testing::Values(KeyCase{"Enter", VK_RETURN}, KeyCase{"Space", VK_SPACE}),
                         NameOfCase<KeyCase>);

// Where PATH has no nmake, the window finds the Visual C++ build tools as
// halvex-install does: the build runs through cmd.exe after their
// vcvars32.bat, in the program's working directory (cmd's console is the
// maximized window, which nmake shares).
TEST_F(ProgramTest, WithoutNmakeOnPathTheBuildRunsInTheBuildToolsEnvironment) {
  const BuildToolsStandInFor tools(
      SystemBuildTools().ProgramFilesX86() + "\\Microsoft Visual Studio\\Halvex Window Test",
      BuildTreePath(HALVEX_FAKE_VSWHERE), BuildTreePath(HALVEX_FAKE_NMAKE_DIR));
  const std::string locatorLog = scratch_ / "vswhere.log";
  auto environment = tools.AskingVariables(locatorLog);
  environment.push_back({"HALVEX_FAKE_NMAKE_PARENT", "1"});
  SetupProgram program(workingDirectory_, nmakeLog_, false, environment);
  ASSERT_EQ(program.FocusName(), L"Command1");
  program.Press(VK_RETURN);

  EXPECT_EQ(program.WaitForExit(), ExitStatusDone);
  EXPECT_EQ(ReadFileBytes(DefaultHalvexFile("Path.incl")), DefaultPathIncl());
  EXPECT_TRUE(PathExists(locatorLog)) << "the locator was not asked";
  EXPECT_EQ(ReadFileBytes(nmakeLog_), "command=nmake /f Makefile.mak\ncwd=" + workingDirectory_ +
                                          "\nshow=none\nparent=cmd.exe\n");
}

// --- Edited boxes -------------------------------------------------------------

struct EditCase {
  const char* name;
  std::wstring scilabTyped;
  std::string scilabInCodePage;  // what the files must hold
  std::wstring toolboxFolder;    // made in the scratch directory
  std::string toolboxFolderInCodePage;
};

class EditedBoxes : public ProgramTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditedBoxes, ReachTheFilesExactlyAsTyped) {
  const EditCase& edit = GetParam();
  MakeDirectory(scratch_ / FromUtf16(edit.toolboxFolder));
  const std::wstring toolboxTyped = ToUtf16(scratch_.Path()) + L"\\" + edit.toolboxFolder;
  const std::string toolbox = scratch_.Path() + "\\" + edit.toolboxFolderInCodePage;

  auto program = Start();
  // Tabbing into a box selects its text, so typing replaces it.
  program->TabTo(Text2);
  program->Type(toolboxTyped);
  ASSERT_TRUE(WaitFor([&] { return program->TextOf(Text2) == toolboxTyped; }));
  program->TabTo(Text1);
  program->Type(edit.scilabTyped);
  ASSERT_TRUE(WaitFor([&] { return program->TextOf(Text1) == edit.scilabTyped; }));
  program->TabTo(Command1);
  program->Press(VK_RETURN);

  EXPECT_EQ(program->WaitForExit(), ExitStatusDone);
  const std::string toolboxDirectory = scratch_ / FromUtf16(edit.toolboxFolder);
  EXPECT_EQ(ReadFileBytes(toolboxDirectory + "\\Path.incl"),
            ExpectedPathIncl(ForwardSlashes(edit.scilabInCodePage), ForwardSlashes(toolbox),
                             toolbox, edit.scilabInCodePage));
  EXPECT_EQ(ReadFileBytes(toolboxDirectory + "\\halvex.sce"),
            ExpectedLoaderScript(ForwardSlashes(toolbox)));
  ExpectBuildStarted();
  EXPECT_EQ(DirectoryEntries(DefaultHalvexDir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Texts, EditedBoxes,
                         ::testing::Values(EditCase{"OtherDirectories", L"D:\\tools\\scilab-6.1",
                                                    "D:\\tools\\scilab-6.1", L"halvex", "halvex"},
                                           // Spaces around the text stay; ü, – and € are bytes FC,
                                           // 96 and 80 of code page 1252.
                                           EditCase{"SpacesAndCodePageCharacters",
                                                    L"  C:\\Programme\\Scilab \u00FC\u2013\u20AC  ",
                                                    "  C:\\Programme\\Scilab \xFC\x96\x80  ",
                                                    L"T\u00F6\u00F6l box", "T\xF6\xF6l box"}),
                         NameOfCase<EditCase>);

// --- Ending without an installation ------------------------------------------

// The close box's place on the screen, as the window itself reports it.
POINT CloseBoxOf(HWND form) {
  RECT window;
  GetWindowRect(form, &window);
  for (LONG y = window.top; y < window.top + 40; ++y) {
    for (LONG x = window.right - 1; x > window.right - 80; --x) {
      if (SendMessageW(form, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) return {x - 3, y + 3};
    }
  }
  ADD_FAILURE() << "no close box";
  return {0, 0};
}

struct EndingCase {
  const char* name;
  void (*end)(SetupProgram&);
};

class EndingWithoutInstall : public ProgramTest,
                             public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndingWithoutInstall, WritesNothingAndStartsNothing) {
  auto program = Start();
  GetParam().end(*program);
  EXPECT_EQ(program->WaitForExit(), ExitStatusDone);
  ExpectNothingWrittenOrStarted();
}

INSTANTIATE_TEST_SUITE_P(Ways, EndingWithoutInstall,
                         ::testing::Values(EndingCase{"CancelByEnter",
                                                      [](SetupProgram& program) {
                                                        program.TabTo(Command2);
                                                        program.Press(VK_RETURN);
                                                      }},
                                           EndingCase{"CancelBySpace",
                                                      [](SetupProgram& program) {
                                                        program.TabTo(Command2);
                                                        program.Press(VK_SPACE);
                                                      }},
                                           EndingCase{"CloseBox",
                                                      [](SetupProgram& program) {
                                                        program.ClickAt(CloseBoxOf(program.Form()));
                                                      }},
                                           EndingCase{"AltF4",
                                                      [](SetupProgram& program) {
                                                        program.PressWith(VK_MENU, VK_F4);
                                                      }}),
                         NameOfCase<EndingCase>);

// --- Keys that do nothing -----------------------------------------------------

struct IdleKeyCase {
  const char* name;
  std::size_t focus;
  WORD key;
  std::size_t nextInTabOrder;
};

class KeysThatDoNothing : public ProgramTest, public ::testing::WithParamInterface<IdleKeyCase> {};

TEST_P(KeysThatDoNothing, LeaveTheWindowAsItWas) {
  const IdleKeyCase& keys = GetParam();
  auto program = Start();
  program->TabTo(keys.focus);
  ASSERT_EQ(program->FocusName(), Form1Controls[keys.focus].name);
  program->Press(keys.key);
  // Keys are handled in order: once the Tab after it has moved the focus,
  // the key has had its effect.
  program->Press(VK_TAB);
  ASSERT_TRUE(WaitFor([&] {
    return program->FocusName() == Form1Controls[keys.nextInTabOrder].name;
  })) << "the window no longer takes keys";
  EXPECT_TRUE(program->Running());
  EXPECT_EQ(program->TextOf(Text1), ToUtf16(DefaultScilabDir));
  EXPECT_EQ(program->TextOf(Text2), ToUtf16(DefaultHalvexDir));
  EXPECT_EQ(DirectoryEntries(DefaultHalvexDir), std::vector<std::string>{});

  program->TabTo(Command2);
  program->Press(VK_SPACE);
  EXPECT_EQ(program->WaitForExit(), ExitStatusDone);
  ExpectNothingWrittenOrStarted();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysThatDoNothing,
    ::testing::Values(IdleKeyCase{"EscOnInstall", Command1, VK_ESCAPE, Command2},
                      IdleKeyCase{"EscInABox", Text1, VK_ESCAPE, Command4},
                      IdleKeyCase{"EnterInTheToolboxBox", Text2, VK_RETURN, Text1},
                      IdleKeyCase{"EnterInTheScilabBox", Text1, VK_RETURN, Command4}),
    NameOfCase<IdleKeyCase>);

// --- Started on a 144 DPI screen ------------------------------------------------

// The screen's DPI that programs started from now on see, as the user sets
// it; the old value comes back afterwards, since every test shares it.
// (Wine 10 reads it only when the prefix's server starts: the suite runs
// this test alone, with its server started anew at 144.)
// The test reads the window's places in real pixels, as a DPI-aware
// program does: to a DPI-unaware one Wine 10, like Windows, shows them
// scaled back to 96 DPI.
class HighDpiScreen : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    using SetThreadDpiAwarenessContextFunction =
        DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
    setAwareness_ = reinterpret_cast<SetThreadDpiAwarenessContextFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
    if (setAwareness_) previousAwareness_ = setAwareness_(DPI_AWARENESS_CONTEXT_SYSTEM_AWARE);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, &desktop_),
              ERROR_SUCCESS);
    DWORD size = sizeof previous_;
    hadValue_ = RegQueryValueExW(desktop_, L"LogPixels", nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(&previous_), &size) == ERROR_SUCCESS;
    SetLogPixels(144);
  }
  void TearDown() override {
    if (desktop_) {
      if (hadValue_) {
        SetLogPixels(previous_);
      } else {
        RegDeleteValueW(desktop_, L"LogPixels");
      }
      RegCloseKey(desktop_);
    }
    if (setAwareness_ && previousAwareness_) setAwareness_(previousAwareness_);
    ProgramTest::TearDown();
  }

 private:
  void SetLogPixels(DWORD dpi) {
    RegSetValueExW(desktop_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                   sizeof dpi);
  }

  DPI_AWARENESS_CONTEXT(WINAPI* setAwareness_)(DPI_AWARENESS_CONTEXT) = nullptr;
  DPI_AWARENESS_CONTEXT previousAwareness_ = nullptr;
  HKEY desktop_ = nullptr;
  DWORD previous_ = 96;
  bool hadValue_ = false;
};

RECT RectIn(HWND parent, HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

TEST_F(HighDpiScreen, WindowOpensWithTheTableScaledToTheScreen) {
  auto program = Start();
  RECT client;
  GetClientRect(program->Form(), &client);
  EXPECT_EQ(client.right, 468);  // 4680 twips at 144 DPI
  EXPECT_EQ(client.bottom, 303);
  POINT origin{0, 0};
  ClientToScreen(program->Form(), &origin);
  EXPECT_EQ(origin.x, 249);  // 2490 twips
  EXPECT_EQ(origin.y, 266);  // 2655 twips, rounded

  struct Place {
    std::size_t row;
    RECT rect;
  };
  for (const Place& place : {Place{Text1, {12, 48, 410, 86}}, Place{Command4, {420, 144, 458, 185}},
                             Place{Command2, {240, 252, 458, 302}}}) {
    const RECT rect = RectIn(program->Form(), program->Control(place.row));
    EXPECT_TRUE(EqualRect(&rect, &place.rect))
        << FromUtf16(Form1Controls[place.row].name) << " at " << rect.left << "," << rect.top << "-"
        << rect.right << "," << rect.bottom;
  }
  program->PressWith(VK_MENU, VK_F4);
  EXPECT_EQ(program->WaitForExit(), ExitStatusDone);
}

// --- A failed installation ------------------------------------------------------

class FailedInstall : public ProgramTest {
 protected:
  // Types `toolbox` into the toolbox box and presses Install; returns the
  // message box that the failure brings.
  HWND InstallInto(SetupProgram& program, const std::string& toolbox) {
    const std::wstring typed = ToUtf16(toolbox);
    program.TabTo(Text2);
    program.Type(typed);
    EXPECT_TRUE(WaitFor([&] { return program.TextOf(Text2) == typed; }));
    program.TabTo(Command1);
    program.Press(VK_RETURN);
    return program.WaitForDialog();
  }

  static std::wstring TitleOf(HWND window) {
    wchar_t title[256];
    return std::wstring(title, static_cast<size_t>(GetWindowTextW(window, title, 256)));
  }

  static void Dismiss(HWND messageBox) {
    PostMessageW(GetDlgItem(messageBox, IDOK), BM_CLICK, 0, 0);
  }
};

TEST_F(FailedInstall, MissingToolboxDirectoryIsShownThenTheProgramEndsWithNothingWritten) {
  const std::string missing = scratch_ / "missing";
  auto program = Start();
  const HWND messageBox = InstallInto(*program, missing);
  ASSERT_NE(messageBox, nullptr) << "no message box";
  EXPECT_EQ(TitleOf(messageBox), Form1Title);
  EXPECT_EQ(
      SetupProgram::MessageOf(messageBox),
      ToUtf16("The Halvex directory \"" + missing + "\" does not exist.\n\n" +
              PlatformLine("Cannot write \"" + missing + "\\Path.incl\"", ERROR_PATH_NOT_FOUND) +
              "\n\nNothing was written.\n\n" + testing::MissingDirectoryAdviceInWindow));
  EXPECT_TRUE(program->Running()) << "ended before the user saw the message";

  Dismiss(messageBox);
  EXPECT_EQ(program->WaitForExit(), ExitStatusFailed);
  EXPECT_EQ(DirectoryEntries(scratch_.Path()), (std::vector<std::string>{"cwd"}));
  ExpectNothingWrittenOrStarted();
}

// An empty box is the root of the current drive, where the files then go;
// a message about it names that root in words. (A folder of the test's
// own at the root's Path.incl makes the write fail.)
TEST_F(FailedInstall, EmptyToolboxBoxIsNamedAsTheRootOfTheCurrentDrive) {
  const std::string root = workingDirectory_.substr(0, 3);
  ASSERT_EQ(root.substr(1), ":\\");
  const std::string inTheWay = root + "Path.incl";
  ASSERT_FALSE(PathExists(inTheWay)) << inTheWay << " is there already";
  MakeDirectory(inTheWay);
  // Gone again however the test ends: other tests look at the root.
  struct Removed {
    ~Removed() {
      RemoveDirectoryW(ToUtf16(folder).c_str());
      DeleteFileW(ToUtf16(lock).c_str());
    }
    std::string folder, lock;
  } removed{inTheWay, root + "halvex-setup.lock"};
  auto program = Start();
  program->TabTo(Text2);
  program->Press(VK_DELETE);
  EXPECT_TRUE(WaitFor([&] { return program->TextOf(Text2).empty(); }));
  program->TabTo(Command1);
  program->Press(VK_RETURN);
  const HWND messageBox = program->WaitForDialog();
  ASSERT_NE(messageBox, nullptr) << "no message box";
  const std::wstring message = SetupProgram::MessageOf(messageBox);
  Dismiss(messageBox);
  EXPECT_EQ(program->WaitForExit(), ExitStatusFailed);
  EXPECT_EQ(FromUtf16(message),
            "Path.incl could not be written in the Halvex directory \"\" (empty, so the root of "
            "drive " +
                root.substr(0, 2) + ").\n\n" +
                PlatformLine("Cannot write \"\\Path.incl\"", ERROR_ACCESS_DENIED) +
                "\n\nNothing was written.");
}

TEST_F(FailedInstall, ReadOnlyLoaderScriptKeepsItAndTheMakeIncludeFileAndStartsNoBuild) {
  const std::string toolbox = scratch_ / "toolbox";
  MakeDirectory(toolbox);
  WriteFileBytes(toolbox + "\\halvex.sce", "an older script\r\n");
  ASSERT_TRUE(
      SetFileAttributesW(ToUtf16(toolbox + "\\halvex.sce").c_str(), FILE_ATTRIBUTE_READONLY));

  auto program = Start();
  const HWND messageBox = InstallInto(*program, toolbox);
  ASSERT_NE(messageBox, nullptr) << "no message box";
  EXPECT_EQ(
      SetupProgram::MessageOf(messageBox),
      ToUtf16("halvex.sce could not be written in the Halvex directory \"" + toolbox + "\".\n\n" +
              PlatformLine("Cannot write \"" + toolbox + "\\halvex.sce\"", ERROR_ACCESS_DENIED) +
              "\n\nPath.incl had already been written; halvex.sce was left as it was, "
              "and the build was not started."));
  Dismiss(messageBox);

  EXPECT_EQ(program->WaitForExit(), ExitStatusFailed);
  EXPECT_EQ(ReadFileBytes(toolbox + "\\Path.incl"),
            ExpectedPathIncl("C:/scilab/scilab-2.6", ForwardSlashes(toolbox), toolbox,
                             "C:\\scilab\\scilab-2.6"));
  EXPECT_EQ(ReadFileBytes(toolbox + "\\halvex.sce"), "an older script\r\n");
  EXPECT_EQ(DirectoryEntries(toolbox), (std::vector<std::string>{"Path.incl", "halvex.sce"}));
  ExpectNothingWrittenOrStarted();
}

// Started from a folder without the toolbox's makefile (Downloads, say),
// the build could only fail: both files are written, nothing is started,
// and the box names the toolbox directory and the one the build runs in.
TEST_F(FailedInstall, BuildDirectoryWithoutMakefileIsShownAndNothingIsStarted) {
  const std::string toolbox = scratch_ / "toolbox";
  MakeDirectory(toolbox);
  RemoveFile(workingDirectory_ + "\\Makefile.mak");

  auto program = Start();
  const HWND messageBox = InstallInto(*program, toolbox);
  ASSERT_NE(messageBox, nullptr) << "no message box";
  EXPECT_EQ(SetupProgram::MessageOf(messageBox),
            ToUtf16("Path.incl and halvex.sce were written in the Halvex directory \"" + toolbox +
                    "\", but the build was not started: it runs in the current directory, \"" +
                    workingDirectory_ +
                    "\", which holds no Makefile.mak.\n\nTo build the toolbox, run \"nmake /f "
                    "Makefile.mak\" in the Halvex directory from a Developer Command Prompt, or "
                    "start the installer from that directory."));
  Dismiss(messageBox);

  EXPECT_EQ(program->WaitForExit(), ExitStatusFailed);
  EXPECT_EQ(ReadFileBytes(toolbox + "\\Path.incl"),
            ExpectedPathIncl("C:/scilab/scilab-2.6", ForwardSlashes(toolbox), toolbox,
                             "C:\\scilab\\scilab-2.6"));
  EXPECT_EQ(ReadFileBytes(toolbox + "\\halvex.sce"), ExpectedLoaderScript(ForwardSlashes(toolbox)));
  EXPECT_EQ(DirectoryEntries(toolbox), (std::vector<std::string>{"Path.incl", "halvex.sce"}));
  EXPECT_EQ(DirectoryEntries(workingDirectory_), std::vector<std::string>{});
  EXPECT_FALSE(PathExists(nmakeLog_)) << "the build was started";
}

// A directory of 40,000 characters: the box still fits the screen, and
// the number and description after the path can be read.
TEST_F(FailedInstall, VeryLongDirectoryIsShownShortenedInABoxThatFitsTheScreen) {
  const std::string tooLong = scratch_ / std::string(40000, 'd');
  auto program = Start();
  SendMessageW(program->Control(Text2), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(ToUtf16(tooLong).c_str()));
  ASSERT_EQ(program->TextOf(Text2).size(), ToUtf16(tooLong).size());
  program->TabTo(Command1);
  program->Press(VK_RETURN);
  const HWND messageBox = program->WaitForDialog();
  ASSERT_NE(messageBox, nullptr) << "no message box";

  const std::string shown =
      tooLong.substr(0, 49) + "\xE2\x80\xA6" + tooLong.substr(tooLong.size() - 49);
  const std::string action = "Cannot write \"" + tooLong + "\\Path.incl\"";
  const std::string shownAction =
      action.substr(0, 49) + "\xE2\x80\xA6" + action.substr(action.size() - 49);
  // The number is whatever the platform says of such a path; the whole
  // message around it is fixed.
  const std::wstring message = SetupProgram::MessageOf(messageBox);
  const std::wstring beforeNumber = ToUtf16(shownAction + ": error ");
  const std::size_t numberAt = message.find(beforeNumber);
  ASSERT_NE(numberAt, std::wstring::npos) << FromUtf16(message);
  const unsigned long number =
      std::wcstoul(message.c_str() + numberAt + beforeNumber.size(), nullptr, 10);
  EXPECT_NE(number, 0u);
  EXPECT_EQ(message,
            ToUtf16("The Halvex directory \"" + shown + "\" does not exist.\n\n" +
                    PlatformLine(shownAction, static_cast<std::uint32_t>(number)) +
                    "\n\nNothing was written.\n\n" + testing::MissingDirectoryAdviceInWindow));
  EXPECT_LT(message.size(), 600u);
  RECT box{};
  GetWindowRect(messageBox, &box);
  EXPECT_LE(box.right - box.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GE(box.left, 0);

  Dismiss(messageBox);
  EXPECT_EQ(program->WaitForExit(), ExitStatusFailed);
  ExpectNothingWrittenOrStarted();
}

// --- Messages that come while the run works ------------------------------------

// What an impatient user does right after clicking Install, before the
// program has taken the click: the message is handled inside the run's
// message box.
struct QueuedCase {
  const char* name;
  void (*queue)(SetupProgram&);
};

class QueuedBehindAFailingInstall : public FailedInstall,
                                    public ::testing::WithParamInterface<QueuedCase> {};

TEST_P(QueuedBehindAFailingInstall, LeavesOneBoxThatStaysUntilDismissedThenTheProgramEndsWithOne) {
  const std::string missing = scratch_ / "missing";
  auto program = Start();
  SendMessageW(program->Control(Text2), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(ToUtf16(missing).c_str()));
  program->PostClick(Command1);
  GetParam().queue(*program);
  const HWND messageBox = program->WaitForDialog();
  ASSERT_NE(messageBox, nullptr) << "no message box";
  ASSERT_TRUE(program->Settle());
  EXPECT_TRUE(IsWindowVisible(messageBox)) << "the box went before the user read it";
  EXPECT_EQ(program->DialogCount(), 1);
  EXPECT_TRUE(program->Running());

  Dismiss(messageBox);
  EXPECT_EQ(program->WaitForExit(), ExitStatusFailed);
  ExpectNothingWrittenOrStarted();
}

INSTANTIATE_TEST_SUITE_P(
    Messages, QueuedBehindAFailingInstall,
    ::testing::Values(
        QueuedCase{"Close",
                   [](SetupProgram& program) { PostMessageW(program.Form(), WM_CLOSE, 0, 0); }},
        QueuedCase{"Cancel", [](SetupProgram& program) { program.PostClick(Command2); }},
        QueuedCase{"SecondInstall", [](SetupProgram& program) { program.PostClick(Command1); }}),
    NameOfCase<QueuedCase>);

TEST_F(ProgramTest, TwoInstallClicksAtOnceMakeOneRun) {
  auto program = Start();
  program->PostClick(Command1);
  program->PostClick(Command1);
  EXPECT_EQ(program->WaitForExit(), ExitStatusDone);
  EXPECT_EQ(ReadFileBytes(DefaultHalvexFile("Path.incl")), DefaultPathIncl());
  ExpectBuildStarted();
}

// --- Waiting for another installation ----------------------------------------

// Another installation, this process, holds the toolbox directory.
class WaitingInstall : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    MakeDirectory(toolbox_);
    holder_.emplace(toolbox_, 0, SystemFileSystem(), SystemLockFiles(), nullptr, SystemClock());
    ASSERT_TRUE(holder_->Taken());
  }

  // Starts the program, types the directories and clicks Install; returns
  // once the window shows that it waits.
  std::unique_ptr<SetupProgram> StartWaiting(const std::wstring& scilab) {
    auto program = Start();
    SendMessageW(program->Control(Text1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(scilab.c_str()));
    SendMessageW(program->Control(Text2), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(ToUtf16(toolbox_).c_str()));
    program->PostClick(Command1);
    // The directory whole, or, where the line would not fit the window
    // (the temporary directory's path is longer on some Windows versions
    // and the fonts differ), its start and its end around an ellipsis.
    const std::wstring whole = ToUtf16("Waiting for another installation into \"" + toolbox_ +
                                       "\" to finish (at most 30 seconds)\xE2\x80\xA6");
    const std::wstring start =
        ToUtf16("Waiting for another installation into \"" + toolbox_.substr(0, 12));
    const std::wstring end = ToUtf16("\\toolbox\" to finish (at most 30 seconds)\xE2\x80\xA6");
    const auto shows = [&](const std::wstring& text) {
      return text == whole ||
             (text.size() < whole.size() && text.compare(0, start.size(), start) == 0 &&
              text.size() >= end.size() &&
              text.compare(text.size() - end.size(), end.size(), end) == 0 &&
              text.find(L'\x2026') < text.size() - end.size());
    };
    EXPECT_TRUE(WaitFor([&] { return shows(NoticeOf(*program)); }))
        << "the window shows " << FromUtf16(NoticeOf(*program));
    return program;
  }

  static std::wstring NoticeOf(const SetupProgram& program) {
    const HWND notice = GetDlgItem(program.Form(), Form1WaitNoticeId);
    if (!notice || !IsWindowVisible(notice)) return {};
    wchar_t text[512];
    return std::wstring(text, static_cast<std::size_t>(SendMessageW(
                                  notice, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text))));
  }

  const std::string toolbox_ = scratch_ / "toolbox";
  std::optional<InstallLock> holder_;
};

struct WaitEndingCase {
  const char* name;
  void (*end)(SetupProgram&);
};

class EndingTheWait : public WaitingInstall,
                      public ::testing::WithParamInterface<WaitEndingCase> {};

TEST_P(EndingTheWait, WindowAnswersThroughoutAndEndsAtOnceWithNothingWritten) {
  auto program = StartWaiting(ToUtf16(DefaultScilabDir));
  // Only the way out is left to the user, and it has the focus.
  EXPECT_EQ(program->FocusName(), L"Command2");
  for (const std::size_t row : {Text1, Text2, Command3, Command4, Command1}) {
    EXPECT_FALSE(IsWindowEnabled(program->Control(row))) << FromUtf16(Form1Controls[row].name);
  }
  for (int i = 0; i < 10; ++i) {
    DWORD_PTR result = 0;
    ASSERT_NE(SendMessageTimeoutW(program->Form(), WM_NULL, 0, 0, SMTO_NORMAL, 500, &result), 0)
        << "not answering";
    Sleep(100);
  }
  GetParam().end(*program);
  EXPECT_EQ(program->WaitForExit(), ExitStatusDone);
  EXPECT_EQ(DirectoryEntries(toolbox_), std::vector<std::string>{InstallLockName});
  ExpectNothingWrittenOrStarted();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndingTheWait,
    ::testing::Values(
        WaitEndingCase{"Cancel", [](SetupProgram& program) { program.Press(VK_SPACE); }},
        WaitEndingCase{"CloseBox",
                       [](SetupProgram& program) { program.ClickAt(CloseBoxOf(program.Form())); }}),
    NameOfCase<WaitEndingCase>);

TEST_F(WaitingInstall, HolderThatLetsGoLetsTheRunGoOnWithTheWindowsValues) {
  const std::string scilab = "D:\\waited\\scilab";
  auto program = StartWaiting(ToUtf16(scilab));
  holder_.reset();
  EXPECT_EQ(program->WaitForExit(), ExitStatusDone);
  EXPECT_EQ(ReadFileBytes(toolbox_ + "\\Path.incl"),
            ExpectedPathIncl(ForwardSlashes(scilab), ForwardSlashes(toolbox_), toolbox_, scilab));
  EXPECT_EQ(ReadFileBytes(toolbox_ + "\\halvex.sce"),
            ExpectedLoaderScript(ForwardSlashes(toolbox_)));
  EXPECT_EQ(DirectoryEntries(toolbox_), (std::vector<std::string>{"Path.incl", "halvex.sce"}));
  ExpectBuildStarted();
}

}  // namespace
}  // namespace halvex::testing
