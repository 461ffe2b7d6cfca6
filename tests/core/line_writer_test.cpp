// LineWriter on the real file system: the bytes it writes, and that no
// failure at any step costs the old file or leaves a temporary one behind.
#include "core/line_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "tests/support/file_system_doubles.h"
#include "platform/forwarding_file_system.h"
#include "tests/support/platform_errors.h"
#include "tests/support/read_only.h"
#include "tests/support/test_files.h"

namespace halvex {
namespace {

using testing::DirectoryEntries;
using testing::FaultyFileSystem;
using testing::PathExists;
using testing::ReadFileBytes;
using testing::ScratchDirectory;
using testing::WriteFileBytes;
using Step = FaultyFileSystem::Step;

const std::string OldBytes = "old content that must survive\r\nsecond line\r\n";

// Opens, writes each line, closes: the first failure, or none.
Error WriteAll(LineWriter& writer, const std::string& path, const std::vector<std::string>& lines) {
  if (Error error = writer.Open(path)) return error;
  for (const std::string& line : lines) {
    if (Error error = writer.WriteLine(line)) return error;
  }
  return writer.Close();
}

TEST(LineWriter, EndsEveryLineWithCrLfAndWritesNoByteOrderMark) {
  ScratchDirectory directory;
  const std::string path = directory / "out.txt";
  LineWriter writer(SystemFileSystem(), SystemFileEncoding(), SystemRandomSource());
  ASSERT_FALSE(WriteAll(writer, path, {"first", "", "two\r\nlines"}));

  EXPECT_EQ(ReadFileBytes(path), "first\r\n\r\ntwo\r\nlines\r\n");
  EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"out.txt"});
}

TEST(LineWriter, ReplacesALongerFileCompletely) {
  ScratchDirectory directory;
  const std::string path = directory / "out.txt";
  WriteFileBytes(path, std::string(5000, 'x') + "\r\n");
  LineWriter writer(SystemFileSystem(), SystemFileEncoding(), SystemRandomSource());
  ASSERT_FALSE(WriteAll(writer, path, {"short"}));

  EXPECT_EQ(ReadFileBytes(path), "short\r\n");
  EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"out.txt"});
}

TEST(LineWriter, WriterNeverClosedLeavesTheTargetAlone) {
  ScratchDirectory directory;
  const std::string path = directory / "out.txt";
  WriteFileBytes(path, OldBytes);
  {
    LineWriter writer(SystemFileSystem(), SystemFileEncoding(), SystemRandomSource());
    ASSERT_FALSE(writer.Open(path));
    ASSERT_FALSE(writer.WriteLine("abandoned"));
  }
  EXPECT_EQ(ReadFileBytes(path), OldBytes);
  EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"out.txt"});
}

// Every step of writing fails once, over an existing file and over none:
// the platform's number comes through, the error names the target, the
// target keeps its old bytes (or stays absent), and no temporary file is
// left. The close comes after the move, which it cannot undo: the new
// bytes are on the disk and in place by then, so its failure fails
// nothing.
TEST(LineWriter, FailureAtAnyStepKeepsTheOldFileAndLeavesNoTemporary) {
  const Step steps[] = {Step::CheckReplaceable, Step::CreateNew, Step::Write, Step::Flush,
                        Step::Replace};
  for (const Step step : steps) {
    for (const bool existing : {true, false}) {
      SCOPED_TRACE(std::string(testing::StepName(step)) + (existing ? ", existing" : ", absent"));
      ScratchDirectory directory;
      const std::string path = directory / "out.txt";
      if (existing) WriteFileBytes(path, OldBytes);
      const std::vector<std::string> before = DirectoryEntries(directory.Path());

      FaultyFileSystem files(step, 1234);
      {
        LineWriter writer(files, SystemFileEncoding(), SystemRandomSource());
        const Error error = WriteAll(writer, path, {"new line"});
        ASSERT_TRUE(error);
        EXPECT_EQ(error.Number(), 1234u);
        EXPECT_EQ(error.Action(), "Cannot write \"" + path + "\"");
      }
      EXPECT_TRUE(files.Fired());
      EXPECT_EQ(DirectoryEntries(directory.Path()), before);
      if (existing) {
        EXPECT_EQ(ReadFileBytes(path), OldBytes);
      }
    }
  }
}

TEST(LineWriter, FailedCloseAfterTheMoveLeavesTheNewFileInPlace) {
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "existing" : "absent");
    ScratchDirectory directory;
    const std::string path = directory / "out.txt";
    if (existing) WriteFileBytes(path, OldBytes);
    FaultyFileSystem files(Step::Close, 1234);
    {
      LineWriter writer(files, SystemFileEncoding(), SystemRandomSource());
      EXPECT_FALSE(WriteAll(writer, path, {"new line"}));
    }
    EXPECT_TRUE(files.Fired());
    EXPECT_EQ(ReadFileBytes(path), "new line\r\n");
    EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"out.txt"});
  }
}

// Another run's sweep of one name in `directory`.
void SweepAt(const ScratchDirectory& directory, const std::string& name) {
  const Result<std::unique_ptr<HeldDirectory>> held =
      SystemFileSystem().OpenDirectory(directory.Path());
  ASSERT_FALSE(held.error) << held.error.Message();
  SystemFileSystem().RemoveLeftover(*held.value, name);
}

// A writer holds its temporary file from the moment it makes it until its
// move is done: another run's sweep meanwhile leaves it alone, and the
// write goes through. A leftover that nobody holds goes.
TEST(LineWriter, SweepLeavesALiveWritersTemporaryAndTakesALeftover) {
  ScratchDirectory directory;
  const std::string path = directory / "out.txt";
  WriteFileBytes(path, OldBytes);
  const std::string leftover = directory / "out.txt.~0123ABCD.tmp";
  WriteFileBytes(leftover, "half");
  SweepAt(directory, "out.txt.~0123ABCD.tmp");
  EXPECT_FALSE(PathExists(leftover));

  LineWriter writer(SystemFileSystem(), SystemFileEncoding(), SystemRandomSource());
  ASSERT_FALSE(writer.Open(path));
  std::vector<std::string> names = DirectoryEntries(directory.Path());
  ASSERT_EQ(names.size(), 2u);
  const std::string liveName = names[0] == "out.txt" ? names[1] : names[0];
  const std::string live = directory / liveName;
  SweepAt(directory, liveName);
  EXPECT_TRUE(PathExists(live));
  ASSERT_FALSE(writer.WriteLine("new"));
  ASSERT_FALSE(writer.Close());
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
  EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"out.txt"});
}

// A replacement that the file system refuses with a sentence of its own
// (one that names the file and why, such as permissions it may not give
// the new file) reaches the caller as that sentence, not as a numbered
// failure, and costs the old file nothing.
class RefusingReplacement final : public ForwardingFileSystem {
 public:
  RefusingReplacement() : ForwardingFileSystem(SystemFileSystem()) {}
  Error Replace(WritableFile&, HeldDirectory& directory, const std::string&,
                const std::string& to) override {
    return Error::Refusal("Cannot replace \"" + directory.PathOf(to) +
                          "\": refused. The file was left as it was.");
  }
};

TEST(LineWriter, RefusedReplacementKeepsItsSentenceAndTheOldFile) {
  ScratchDirectory directory;
  const std::string path = directory / "out.txt";
  WriteFileBytes(path, OldBytes);
  RefusingReplacement files;
  {
    LineWriter writer(files, SystemFileEncoding(), SystemRandomSource());
    const Error error = WriteAll(writer, path, {"new line"});
    ASSERT_TRUE(error);
    EXPECT_FALSE(error.HasNumber());
    EXPECT_EQ(error.Message(),
              "Cannot replace \"" + path + "\": refused. The file was left as it was.");
  }
  EXPECT_EQ(ReadFileBytes(path), OldBytes);
  EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"out.txt"});
}

// A temporary name that happens to be taken is skipped, not overwritten.
TEST(LineWriter, TakenTemporaryNameIsLeftAlone) {
  ScratchDirectory directory;
  const std::string path = directory / "out.txt";
  class FirstNameTaken final : public ForwardingFileSystem {
   public:
    FirstNameTaken() : ForwardingFileSystem(SystemFileSystem()) {}
    Result<std::unique_ptr<WritableFile>> CreateNew(HeldDirectory& directory,
                                                    const std::string& name) override {
      if (taken.empty()) {
        taken = directory.PathOf(name);
        testing::WriteFileBytes(taken, "someone else's");
        return testing::NameTaken(taken);
      }
      return ForwardingFileSystem::CreateNew(directory, name);
    }
    std::string taken;
  } files;

  LineWriter writer(files, SystemFileEncoding(), SystemRandomSource());
  ASSERT_FALSE(WriteAll(writer, path, {"mine"}));
  EXPECT_EQ(ReadFileBytes(path), "mine\r\n");
  EXPECT_EQ(ReadFileBytes(files.taken), "someone else's");
}

// The system's file system says that a name is taken where the system
// answers so, with the system's own number for it (which a writer that
// tried every name reports), and leaves what has the name as it was; a
// free name is made.
TEST(SystemFileSystem, CreateNewOfATakenNameFailsNameTakenWithTheSystemsNumber) {
  ScratchDirectory directory;
  WriteFileBytes(directory / "a file", "someone else's");
#ifndef _WIN32
  ASSERT_EQ(symlink((directory / "nowhere").c_str(), (directory / "a dangling link").c_str()), 0);
#endif
  Result<std::unique_ptr<HeldDirectory>> held = SystemFileSystem().OpenDirectory(directory.Path());
  ASSERT_FALSE(held.error) << held.error.Message();
  for (const char* name : {"a file",
#ifndef _WIN32
                           "a dangling link",
#endif
                           "free"}) {
    SCOPED_TRACE(name);
    const bool taken = std::string(name) != "free";
    Result<std::unique_ptr<WritableFile>> made = SystemFileSystem().CreateNew(*held.value, name);
    EXPECT_EQ(made.error.Kind(), taken ? ErrorKind::NameTaken : ErrorKind::None)
        << made.error.Message();
    EXPECT_EQ(made.error.HasNumber(), taken);
    EXPECT_EQ(made.error.Number(), taken ? testing::FileExistsError : 0u);
    EXPECT_EQ(static_cast<bool>(made.value), !taken);
    if (made.value) SystemFileSystem().Remove(*held.value, name);
  }
  EXPECT_EQ(ReadFileBytes(directory / "a file"), "someone else's");
  EXPECT_FALSE(PathExists(directory / "nowhere"));
}

TEST(LineWriter, RealFailuresNameTheFileAndCreateNothing) {
  ScratchDirectory directory;
  testing::MakeDirectory(directory / "a directory");
  WriteFileBytes(directory / "a file", "plain file");
  const struct {
    const char* what;
    std::string path;
    std::uint32_t error;
  } cases[] = {
      {"missing directory", directory / "missing" + PathSeparator + "out.txt",
       testing::MissingDirectoryError},
      {"directory path is a file", directory / "a file" + PathSeparator + "out.txt",
       testing::DirectoryIsAFileError},
      {"target is a directory", directory / "a directory", testing::TargetIsADirectoryError},
  };
  const std::vector<std::string> before = DirectoryEntries(directory.Path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      LineWriter writer(SystemFileSystem(), SystemFileEncoding(), SystemRandomSource());
      const Error error = WriteAll(writer, c.path, {"x"});
      ASSERT_TRUE(error);
      EXPECT_EQ(error.Number(), c.error) << error.Message();
      EXPECT_FALSE(error.Description().empty());
      EXPECT_EQ(error.Action(), "Cannot write \"" + c.path + "\"");
    }
    EXPECT_EQ(DirectoryEntries(directory.Path()), before);
    EXPECT_TRUE(DirectoryEntries(directory / "a directory").empty());
  }
}

// A rename would replace a read-only file regardless, so the writer must
// refuse it itself, with the platform's access error.
TEST(LineWriter, ReadOnlyTargetIsRefusedAndKept) {
  ScratchDirectory directory;
  const std::string path = directory / "out.txt";
  WriteFileBytes(path, OldBytes);
  testing::MakeReadOnly(path);

  const auto error = testing::RunUnprivileged(directory.Path(), [&] {
    LineWriter writer(SystemFileSystem(), SystemFileEncoding(), SystemRandomSource());
    return WriteAll(writer, path, {"new"});
  });
  EXPECT_EQ(error, testing::ReadOnlyError);
  EXPECT_EQ(ReadFileBytes(path), OldBytes);
  EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"out.txt"});
}

}  // namespace
}  // namespace halvex
