// The two "..." buttons of the real halvex-setup.exe and the folder dialog
// they share: a chosen folder fills the box, a cancelled dialog leaves it,
// and each use opens at the last choice.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/expected_files.h"
#include "window/form1_controls.h"
#include "core/install_settings.h"
#include "window/installer_window.h"
#include "tests/window/program_fixture.h"
#include "tests/window/setup_program.h"
#include "tests/support/test_environment.h"
#include "tests/support/test_files.h"
#include "platform/win32/utf16_win32.h"

namespace halvex::testing {
namespace {

// The folder dialog's own controls.
constexpr int FolderNameBox = 1152;

// The rows by name; what the user sees, literally.
struct BrowseCase {
  const char* name;
  std::size_t button;
  std::size_t box;
  std::size_t otherBox;
  const wchar_t* otherBoxText;  // as the window opens
  const wchar_t* afterButton;   // next in the tab order
};

class Browse : public ProgramTest, public ::testing::WithParamInterface<BrowseCase> {
 protected:
  // Presses `button` from the keyboard and returns the dialog it opens.
  static HWND OpenDialog(SetupProgram& program, std::size_t button) {
    program.TabTo(button);
    program.Press(VK_SPACE);
    return program.WaitForDialog();
  }

  // Types `folder` into the dialog's name box and presses `answer`.
  static void Answer(HWND dialog, const std::string& folder, int answer) {
    SendMessageW(GetDlgItem(dialog, FolderNameBox), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(ToUtf16(folder).c_str()));
    PostMessageW(GetDlgItem(dialog, answer), BM_CLICK, 0, 0);
  }

  static void EndWithCancel(SetupProgram& program) {
    program.TabTo(Command2);
    program.Press(VK_SPACE);
    EXPECT_EQ(program.WaitForExit(), ExitStatusDone);
  }
};

TEST_P(Browse, ChosenFolderFillsItsBoxUnchanged) {
  const BrowseCase& browse = GetParam();
  const std::string folder = scratch_ / "picked";
  MakeDirectory(folder);
  auto program = Start();

  const HWND dialog = OpenDialog(*program, browse.button);
  ASSERT_NE(dialog, nullptr) << "no folder dialog";
  Answer(dialog, folder, IDOK);
  ASSERT_TRUE(WaitFor([&] { return program->TextOf(browse.box) == ToUtf16(folder); }))
      << "the box holds " << FromUtf16(program->TextOf(browse.box));
  EXPECT_EQ(program->TextOf(browse.otherBox), browse.otherBoxText);

  EndWithCancel(*program);
  ExpectNothingWrittenOrStarted();
}

TEST_P(Browse, CancelledDialogLeavesWhatTheUserTyped) {
  const BrowseCase& browse = GetParam();
  const std::wstring typed = L"D:\\typed by hand";
  auto program = Start();
  program->TabTo(browse.box);
  program->Type(typed);
  ASSERT_TRUE(WaitFor([&] { return program->TextOf(browse.box) == typed; }));

  const HWND dialog = OpenDialog(*program, browse.button);
  ASSERT_NE(dialog, nullptr) << "no folder dialog";
  Answer(dialog, scratch_.Path(), IDCANCEL);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  // The window takes keys again: the dialog's end has been handled.
  program->Press(VK_TAB);
  ASSERT_TRUE(WaitFor([&] { return program->FocusName() == browse.afterButton; }))
      << "the focus is on " << FromUtf16(program->FocusName());
  EXPECT_EQ(program->TextOf(browse.box), typed);
  EXPECT_EQ(program->TextOf(browse.otherBox), browse.otherBoxText);

  EndWithCancel(*program);
  ExpectNothingWrittenOrStarted();
}

INSTANTIATE_TEST_SUITE_P(Buttons, Browse,
                         ::testing::Values(BrowseCase{"ScilabButton", Command3, Text1, Text2,
                                                      L"C:\\scilab\\halvex", L"Text2"},
                                           BrowseCase{"ToolboxButton", Command4, Text2, Text1,
                                                      L"C:\\scilab\\scilab-2.6", L"Command1"}),
                         [](const ::testing::TestParamInfo<BrowseCase>& tested) {
                           return std::string(tested.param.name);
                         });

class SharedDialog : public Browse {};

TEST_F(SharedDialog, SecondButtonOpensAtTheFirstButtonsChoice) {
  const std::string first = scratch_ / "first";
  MakeDirectory(first + "\\inner");
  auto program = Start();
  const HWND firstDialog = OpenDialog(*program, Command3);
  ASSERT_NE(firstDialog, nullptr);
  Answer(firstDialog, first, IDOK);
  ASSERT_TRUE(WaitFor([&] { return program->TextOf(Text1) == ToUtf16(first); }));

  // A bare name is looked up in the folder the dialog shows.
  const HWND secondDialog = OpenDialog(*program, Command4);
  ASSERT_NE(secondDialog, nullptr);
  Answer(secondDialog, "inner", IDOK);
  ASSERT_TRUE(WaitFor([&] { return program->TextOf(Text2) == ToUtf16(first + "\\inner"); }))
      << "the box holds " << FromUtf16(program->TextOf(Text2));

  EndWithCancel(*program);
  ExpectNothingWrittenOrStarted();
}

TEST_F(SharedDialog, InstallAfterBrowsingWritesIntoTheChosenFolder) {
  const std::string toolbox = scratch_ / "toolbox";
  MakeDirectory(toolbox);
  auto program = Start();
  const HWND dialog = OpenDialog(*program, Command4);
  ASSERT_NE(dialog, nullptr);
  Answer(dialog, toolbox, IDOK);
  ASSERT_TRUE(WaitFor([&] { return program->TextOf(Text2) == ToUtf16(toolbox); }));
  program->TabTo(Command1);
  program->Press(VK_RETURN);

  EXPECT_EQ(program->WaitForExit(), ExitStatusDone);
  EXPECT_EQ(ReadFileBytes(toolbox + "\\Path.incl"),
            ExpectedPathIncl("C:/scilab/scilab-2.6", ForwardSlashes(toolbox), toolbox,
                             "C:\\scilab\\scilab-2.6"));
  EXPECT_EQ(ReadFileBytes(toolbox + "\\halvex.sce"), ExpectedLoaderScript(ForwardSlashes(toolbox)));
  ExpectBuildStarted();
}

// A close and an Install that come while the dialog is up (from a queue, as
// a modal loop delivers them) neither end the program under the dialog nor
// start a run: the close waits for the dialog, and then ends the program.
TEST_F(SharedDialog, CloseAndInstallWhileTheDialogIsUpWaitForIt) {
  const std::string folder = scratch_ / "picked";
  MakeDirectory(folder);
  auto program = Start();
  const HWND dialog = OpenDialog(*program, Command4);
  ASSERT_NE(dialog, nullptr);
  PostMessageW(program->Form(), WM_CLOSE, 0, 0);
  program->PostClick(Command1);
  ASSERT_TRUE(program->Settle());
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(program->Running());

  Answer(dialog, folder, IDOK);
  EXPECT_EQ(program->WaitForExit(), ExitStatusDone);
  EXPECT_EQ(DirectoryEntries(folder), std::vector<std::string>{});
  ExpectNothingWrittenOrStarted();
}

}  // namespace
}  // namespace halvex::testing
