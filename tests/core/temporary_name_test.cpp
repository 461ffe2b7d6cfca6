// The temporary-name pattern: the clean-up of killed runs removes exactly
// the names the writer makes, and nothing that merely looks like them.
#include "core/temporary_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/file_system_doubles.h"
#include "platform/forwarding_file_system.h"
#include "platform/platform.h"
#include "core/line_writer.h"
#include "tests/support/test_files.h"

namespace halvex {
namespace {

TEST(TemporaryName, OnlyTheExactPatternIsALeftover) {
  const struct {
    const char* name;
    bool leftover;
  } cases[] = {
      {"Path.incl.~0123ABCD.tmp", true},
      {"Path.incl.~00000000.tmp", true},
      {"Path.incl.~FFFFFFFF.tmp", true},
      {"Path.incl.~0123abcd.tmp", false},   // the writer's digits are upper case
      {"Path.incl.~0123ABC.tmp", false},    // seven digits
      {"Path.incl.~0123ABCDE.tmp", false},  // nine
      {"Path.incl.~0123ABCG.tmp", false},   // not a hexadecimal digit
      {"Path.incl.~0123AB D.tmp", false},
      {"Path.incl.~0123ABCD.TMP", false},
      {"Path.incl.~0123ABCD.tmp.bak", false},
      {"Path.incl.~0123ABCD.tm", false},
      {"Path.incl~0123ABCD.tmp", false},
      {"Path.incl.0123ABCD.tmp", false},
      {"path.incl.~0123ABCD.tmp", false},  // another file's
      {"xPath.incl.~0123ABCD.tmp", false},
      {"halvex.sce.~0123ABCD.tmp", false},  // the other target's
      {"Path.incl", false},
      {"Path.incl.tmp", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTemporaryNameOf(c.name, "Path.incl"), c.leftover) << c.name;
  }
}

// Refuses every name, as if each were taken, and keeps what was tried.
class EveryNameTaken final : public ForwardingFileSystem {
 public:
  EveryNameTaken() : ForwardingFileSystem(SystemFileSystem()) {}

  std::vector<std::string> tried;

  Error CheckReplaceable(HeldDirectory&, const std::string&) override { return {}; }
  Result<std::unique_ptr<WritableFile>> CreateNew(HeldDirectory& directory,
                                                  const std::string& name) override {
    tried.push_back(directory.PathOf(name));
    return testing::NameTaken(tried.back());
  }
};

// Each name the writer tries beside its target is one the clean-up knows
// as its own, and none is tried twice.
TEST(TemporaryName, EveryNameTheWriterTriesIsRecognisedAndNewEachTime) {
  // A directory that is there: the writer holds it open before any name.
  const testing::ScratchDirectory scratch;
  const std::string directory = scratch.Path() + PathSeparator;
  EveryNameTaken files;
  for (int writer = 0; writer < 3; ++writer) {
    LineWriter lineWriter(files, SystemFileEncoding(), SystemRandomSource());
    EXPECT_TRUE(lineWriter.Open(directory + "halvex.sce"));
  }
  ASSERT_EQ(files.tried.size(), 48u);
  for (const std::string& path : files.tried) {
    ASSERT_EQ(path.rfind(directory, 0), 0u) << path;
    EXPECT_TRUE(IsTemporaryNameOf(path.substr(directory.size()), "halvex.sce")) << path;
  }
  EXPECT_EQ(std::set<std::string>(files.tried.begin(), files.tried.end()).size(),
            files.tried.size());
}

// Draws the numbers it was given, in turn.
class GivenNumbers final : public RandomSource {
 public:
  explicit GivenNumbers(std::vector<std::uint32_t> numbers) : numbers_(std::move(numbers)) {}
  std::uint32_t Draw() override { return numbers_.at(next_++); }

 private:
  std::vector<std::uint32_t> numbers_;
  std::size_t next_ = 0;
};

// The writer's tags come from the run's random source and from nothing
// else: each name it tries carries the next number drawn, in the
// pattern's eight digits, and a taken name draws again.
TEST(TemporaryName, EachNameTriedCarriesTheNextNumberTheRandomSourceDraws) {
  const testing::ScratchDirectory scratch;
  const std::string directory = scratch.Path() + PathSeparator;
  EveryNameTaken files;
  std::vector<std::uint32_t> numbers{0x0000BEEFu, 0xFFFFFFFFu, 0u, 0x12AB34CDu};
  std::vector<std::string> expected;
  for (int more = 4; more < 16; ++more) numbers.push_back(0xA0000000u + static_cast<std::uint32_t>(more));
  for (const std::uint32_t number : numbers) {
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08X", static_cast<unsigned>(number));
    expected.push_back(directory + "Path.incl.~" + tag + ".tmp");
  }
  GivenNumbers random(numbers);
  LineWriter writer(files, SystemFileEncoding(), random);
  EXPECT_TRUE(writer.Open(directory + "Path.incl"));
  EXPECT_EQ(files.tried, expected);
}

}  // namespace
}  // namespace halvex
