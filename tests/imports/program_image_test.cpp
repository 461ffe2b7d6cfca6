// What Windows reads from each product exe before any of the program's
// code runs, read from the built file: the load configuration directory
// that makes the loader take the exe's static imports from System32 alone
// (Windows 10 1607 and later), a PE checksum that still holds after the
// build wrote that directory's entry, and the icon that Explorer shows.
#include <gtest/gtest.h>

#include <windows.h>
#include <imagehlp.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "program_icon.h"
#include "test_files.h"
#include "utf16_win32.h"
#include "build_tree_path.h"

namespace halvex::testing {
namespace {

struct Program {
  const char* name;
  const char* path;  // Unix path of the built exe
};

const Program Programs[] = {
    {"HalvexSetup", HALVEX_SETUP_EXE},
    {"HalvexInstall", HALVEX_INSTALL_EXE},
};

// The bytes of a 32-bit PE file, with the few lookups the tests need.
class PeFile {
 public:
  explicit PeFile(std::string bytes) : bytes_(std::move(bytes)) {
    headers_ = At<IMAGE_NT_HEADERS32>(static_cast<std::size_t>(At<IMAGE_DOS_HEADER>(0).e_lfanew));
    if (headers_.Signature != IMAGE_NT_SIGNATURE ||
        headers_.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
      throw std::runtime_error("not a 32-bit PE file");
    }
  }

  IMAGE_DATA_DIRECTORY Directory(int entry) const {
    return headers_.OptionalHeader.DataDirectory[entry];
  }

  // Where the image's `rva` lies in the file.
  std::size_t OffsetOf(DWORD rva) const {
    const std::size_t table = static_cast<std::size_t>(At<IMAGE_DOS_HEADER>(0).e_lfanew) +
                              offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                              headers_.FileHeader.SizeOfOptionalHeader;
    for (WORD i = 0; i < headers_.FileHeader.NumberOfSections; ++i) {
      const auto section = At<IMAGE_SECTION_HEADER>(table + i * sizeof(IMAGE_SECTION_HEADER));
      if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.SizeOfRawData) {
        return section.PointerToRawData + (rva - section.VirtualAddress);
      }
    }
    throw std::runtime_error("RVA in no section");
  }

  template <typename T>
  T At(std::size_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) {
      throw std::runtime_error("read past the end of the file");
    }
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof value);
    return value;
  }

 private:
  std::string bytes_;
  IMAGE_NT_HEADERS32 headers_{};
};

// Offsets in IMAGE_LOAD_CONFIG_DIRECTORY32, which mingw-w64's header has
// only in its old form.
constexpr std::size_t DependentLoadFlagsAt = 0x36;
constexpr std::size_t SEHandlerTableAt = 0x40;
constexpr std::size_t SEHandlerCountAt = 0x44;

class ProgramImage : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    file_ = std::make_unique<PeFile>(ReadFileBytes(BuildTreePath(GetParam().path)));
  }

  std::unique_ptr<PeFile> file_;
};

TEST_P(ProgramImage, LoadConfigurationTakesStaticImportsFromSystem32) {
  const IMAGE_DATA_DIRECTORY directory = file_->Directory(IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG);
  ASSERT_NE(directory.VirtualAddress, 0u) << "no load configuration directory";
  const std::size_t config = file_->OffsetOf(directory.VirtualAddress);
  const DWORD size = file_->At<DWORD>(config);
  // Loaders that compare the two sizes take the structure.
  EXPECT_EQ(size, directory.Size);
  ASSERT_GE(size, DependentLoadFlagsAt + sizeof(WORD));
  EXPECT_EQ(file_->At<WORD>(config + DependentLoadFlagsAt), LOAD_LIBRARY_SEARCH_SYSTEM32);
}

TEST_P(ProgramImage, LoadConfigurationDeclaresNoSafeExceptionHandlerTable) {
  // A table that the structure covers would be the only exception
  // handlers Windows lets run; the exe's handlers are in none.
  const IMAGE_DATA_DIRECTORY directory = file_->Directory(IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG);
  ASSERT_NE(directory.VirtualAddress, 0u) << "no load configuration directory";
  const std::size_t config = file_->OffsetOf(directory.VirtualAddress);
  const DWORD size = file_->At<DWORD>(config);
  if (size >= SEHandlerTableAt + sizeof(DWORD)) {
    EXPECT_EQ(file_->At<DWORD>(config + SEHandlerTableAt), 0u);
  }
  if (size >= SEHandlerCountAt + sizeof(DWORD)) {
    EXPECT_EQ(file_->At<DWORD>(config + SEHandlerCountAt), 0u);
  }
}

TEST_P(ProgramImage, ChecksumHolds) {
  std::wstring path = ToUtf16(BuildTreePath(GetParam().path));
  DWORD inHeader = 0, computed = 0;
  ASSERT_EQ(MapFileAndCheckSumW(path.data(), &inHeader, &computed),
            static_cast<DWORD>(CHECKSUM_SUCCESS));
  EXPECT_EQ(inHeader, computed);
}

// --- The icon -----------------------------------------------------------------

struct IconImage {
  int size;  // width and height in pixels
  int bitsPerPixel;
  std::string bytes;
};

#pragma pack(push, 2)
// An entry of an icon group resource (GRPICONDIRENTRY); in an .ico file
// the last field is the image's offset instead, a DWORD.
struct GroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitsPerPixel;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// The images of an .ico file, in its order.
std::vector<IconImage> ImagesOfIcoFile(const std::string& file) {
  std::vector<IconImage> images;
  WORD count = 0;
  std::memcpy(&count, file.data() + 4, sizeof count);
  for (WORD i = 0; i < count; ++i) {
    GroupEntry entry{};
    DWORD offset = 0;
    std::memcpy(&entry, file.data() + 6 + 16 * i, 12);
    std::memcpy(&offset, file.data() + 6 + 16 * i + 12, sizeof offset);
    images.push_back(
        {entry.width ? entry.width : 256, entry.bitsPerPixel, file.substr(offset, entry.bytes)});
  }
  return images;
}

std::string ResourceBytes(HMODULE module, const wchar_t* type, const wchar_t* name) {
  const HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  return std::string(static_cast<const char*>(LockResource(LoadResource(module, found))),
                     SizeofResource(module, found));
}

BOOL CALLBACK CountName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST_P(ProgramImage, IconIsTheProjectsOwnAtTheSizesWindowsUses) {
  const HMODULE program = LoadLibraryExW(ToUtf16(BuildTreePath(GetParam().path)).c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr) << "error " << GetLastError();
  int groups = 0;
  EnumResourceNamesW(program, RT_GROUP_ICON, CountName, reinterpret_cast<LONG_PTR>(&groups));
  EXPECT_EQ(groups, 1) << "Explorer shows the first icon group";

  const std::string group =
      ResourceBytes(program, RT_GROUP_ICON, MAKEINTRESOURCEW(HALVEX_PROGRAM_ICON));
  ASSERT_GE(group.size(), 6u) << "no icon group " << HALVEX_PROGRAM_ICON;
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, sizeof count);
  ASSERT_EQ(group.size(), 6 + count * sizeof(GroupEntry));
  std::vector<IconImage> carried;
  for (WORD i = 0; i < count; ++i) {
    GroupEntry entry{};
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    carried.push_back({entry.width ? entry.width : 256, entry.bitsPerPixel,
                       ResourceBytes(program, RT_ICON, MAKEINTRESOURCEW(entry.id))});
    EXPECT_EQ(carried.back().bytes.size(), entry.bytes) << "the group's size of image " << i;
  }
  FreeLibrary(program);

  std::vector<int> sizes;
  for (const IconImage& image : carried) sizes.push_back(image.size);
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
  const std::vector<IconImage> source =
      ImagesOfIcoFile(ReadFileBytes(BuildTreePath(HALVEX_ICON_SOURCE)));
  ASSERT_EQ(carried.size(), source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << source[i].size << " pixels");
    EXPECT_EQ(carried[i].size, source[i].size);
    EXPECT_EQ(carried[i].bitsPerPixel, 32);
    EXPECT_EQ(carried[i].bytes, source[i].bytes) << "not the image of halvex-setup.ico";
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramImage, ::testing::ValuesIn(Programs),
                         [](const ::testing::TestParamInfo<Program>& tested) {
                           return std::string(tested.param.name);
                         });

}  // namespace
}  // namespace halvex::testing
