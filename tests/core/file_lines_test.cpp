// FileLines: literal and made lines read back in the order added, whatever
// the room asked for.
#include "core/file_lines.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace halvex {
namespace {

std::vector<std::string> Read(const FileLines& lines) {
  std::vector<std::string> read;
  for (std::size_t index = 0; index < lines.Count(); ++index) read.emplace_back(lines[index]);
  return read;
}

// Short made lines live inside their strings, long ones beside them: both
// must read back whole after more were made than room was kept for, which
// moves the made strings.
TEST(FileLines, ReadBackInOrderWhenMoreAreMadeThanRoomWasKeptFor) {
  const std::string longLine(100, 'x');
  FileLines lines(1);
  lines.Add("first");
  for (int round = 0; round < 10; ++round) {
    lines.AddMade("made " + std::to_string(round));
    lines.Add("");
    lines.AddMade(longLine + std::to_string(round));
  }
  lines.Add("last");

  std::vector<std::string> expected{"first"};
  for (int round = 0; round < 10; ++round) {
    expected.push_back("made " + std::to_string(round));
    expected.push_back("");
    expected.push_back(longLine + std::to_string(round));
  }
  expected.push_back("last");
  EXPECT_EQ(Read(lines), expected);
}

}  // namespace
}  // namespace halvex
