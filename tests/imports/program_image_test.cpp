// What Windows reads from each product exe before any of the program's
// code runs, read from the built file: the header's versions and flags,
// the load configuration directory that makes the loader take the exe's
// static imports from System32 alone (Windows 10 1607 and later), a PE
// checksum that still holds after the build wrote that directory's entry,
// the manifest, the version resource and the icon that Explorer shows.
#include <gtest/gtest.h>

#include <windows.h>
#include <imagehlp.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "halvex_version.h"
#include "window/program_icon.h"
#include "tests/support/test_files.h"
#include "platform/win32/utf16_win32.h"
#include "tests/support/build_tree_path.h"

namespace halvex::testing {
namespace {

struct Program {
  const char* name;
  const char* path;  // Unix path of the built exe
  const char* fileName;
  const char* description;
  bool commonControls;  // whether its manifest asks for Common Controls 6
};

const Program Programs[] = {
    {"HalvexSetup", HALVEX_SETUP_EXE, "halvex-setup.exe", "Halvex Setup", true},
    {"HalvexInstall", HALVEX_INSTALL_EXE, "halvex-install.exe",
     "Halvex Setup, unattended installation", false},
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

  const IMAGE_NT_HEADERS32& Headers() const { return headers_; }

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

  // The ids of the resources of `type`, in the directory's order.
  std::vector<WORD> ResourceIds(WORD type) const {
    std::vector<WORD> ids;
    if (const std::optional<std::size_t> names = Subdirectory(ResourceRoot(), type)) {
      const auto directory = At<IMAGE_RESOURCE_DIRECTORY>(*names);
      const int count = directory.NumberOfNamedEntries + directory.NumberOfIdEntries;
      for (int i = 0; i < count; ++i) ids.push_back(EntryOf(*names, i).Id);
    }
    return ids;
  }

  // The bytes of resource `type`/`id` (its first language), or "" if the
  // file has none.
  std::string Resource(WORD type, WORD id) const {
    const std::optional<std::size_t> names = Subdirectory(ResourceRoot(), type);
    const std::optional<std::size_t> languages = names ? Subdirectory(*names, id) : std::nullopt;
    if (!languages || At<IMAGE_RESOURCE_DIRECTORY>(*languages).NumberOfIdEntries == 0) return {};
    const IMAGE_RESOURCE_DIRECTORY_ENTRY language = EntryOf(*languages, 0);
    const auto data = At<IMAGE_RESOURCE_DATA_ENTRY>(ResourceRoot() + language.OffsetToDirectory);
    const std::size_t offset = OffsetOf(data.OffsetToData);
    if (offset > bytes_.size() || bytes_.size() - offset < data.Size) {
      throw std::runtime_error("resource past the end of the file");
    }
    return bytes_.substr(offset, data.Size);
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
  std::size_t ResourceRoot() const {
    return OffsetOf(Directory(IMAGE_DIRECTORY_ENTRY_RESOURCE).VirtualAddress);
  }
  IMAGE_RESOURCE_DIRECTORY_ENTRY EntryOf(std::size_t directory, int i) const {
    return At<IMAGE_RESOURCE_DIRECTORY_ENTRY>(directory + sizeof(IMAGE_RESOURCE_DIRECTORY) +
                                              static_cast<std::size_t>(i) *
                                                  sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY));
  }
  // The file offset of the subdirectory that `directory` names `id`, if
  // there is one.
  std::optional<std::size_t> Subdirectory(std::size_t directory, WORD id) const {
    const auto header = At<IMAGE_RESOURCE_DIRECTORY>(directory);
    const int count = header.NumberOfNamedEntries + header.NumberOfIdEntries;
    for (int i = header.NumberOfNamedEntries; i < count; ++i) {
      const IMAGE_RESOURCE_DIRECTORY_ENTRY entry = EntryOf(directory, i);
      if (entry.Id == id && entry.DataIsDirectory) return ResourceRoot() + entry.OffsetToDirectory;
    }
    return std::nullopt;
  }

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

TEST_P(ProgramImage, HeaderIsForWindows7AndLaterAndTerminalServerAware) {
  const IMAGE_NT_HEADERS32& headers = file_->Headers();
  const IMAGE_OPTIONAL_HEADER32& optional = headers.OptionalHeader;
  EXPECT_EQ(optional.MajorOperatingSystemVersion, 6);
  EXPECT_EQ(optional.MinorOperatingSystemVersion, 1);
  EXPECT_EQ(optional.MajorSubsystemVersion, 6);
  EXPECT_EQ(optional.MinorSubsystemVersion, 1);
  EXPECT_NE(optional.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE, 0);
  // Rebuilt from the same sources, the file is the same: no link time.
  EXPECT_EQ(headers.FileHeader.TimeDateStamp, 0u);
}

// The code registers no structured exception handlers, and the header says
// so: without it, Windows and scanners take the image for one that lacks
// its SafeSEH table.
TEST_P(ProgramImage, HeaderDeclaresNoStructuredExceptionHandlers) {
  EXPECT_EQ(file_->Headers().OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NO_SEH,
            IMAGE_DLLCHARACTERISTICS_NO_SEH);
}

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

// --- Resources ---------------------------------------------------------------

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

TEST_P(ProgramImage, ManifestRunsAsInvokerOnWindows7To11WithLongPaths) {
  // Read from the file: the loader, even for resources only, plays no part.
  const std::string manifest =
      file_->Resource(24, 1);  // RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID
  ASSERT_FALSE(manifest.empty()) << "no manifest: Windows may take it for an installer";
  const char* const required[] = {
      R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
      R"(<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>)",  // 7
      R"(<supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>)",  // 8
      R"(<supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>)",  // 8.1
      R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",  // 10 and 11
      R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>)",
  };
  for (const char* entry : required) {
    EXPECT_NE(manifest.find(entry), std::string::npos) << "missing: " << entry;
  }
  EXPECT_EQ(manifest.find("Microsoft.Windows.Common-Controls") != std::string::npos,
            GetParam().commonControls);
}

TEST_P(ProgramImage, VersionResourceNamesTheVendorAndTheVersion) {
  const std::wstring path = ToUtf16(BuildTreePath(GetParam().path));
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_NE(size, 0u) << "no version resource, error " << GetLastError();
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  const DWORD high = MAKELONG(HALVEX_VERSION_MINOR, HALVEX_VERSION_MAJOR);
  const DWORD low = MAKELONG(0, HALVEX_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x409);  // US English
  EXPECT_EQ(static_cast<const WORD*>(value)[1], 1200);   // UTF-16

  const std::pair<const wchar_t*, std::string> strings[] = {
      {L"CompanyName", HALVEX_COMPANY},           {L"FileDescription", GetParam().description},
      {L"FileVersion", HALVEX_VERSION_TEXT},      {L"LegalCopyright", HALVEX_COPYRIGHT},
      {L"OriginalFilename", GetParam().fileName}, {L"ProductName", HALVEX_PRODUCT_NAME},
      {L"ProductVersion", HALVEX_VERSION_TEXT},
  };
  for (const auto& [name, expected] : strings) {
    SCOPED_TRACE(FromUtf16(name));
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    value = nullptr;
    length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), query.c_str(), &value, &length));
    EXPECT_EQ(FromUtf16(static_cast<const wchar_t*>(value)), expected);
  }
}

TEST_P(ProgramImage, IconIsTheProjectsOwnAtTheSizesWindowsUses) {
  EXPECT_EQ(file_->ResourceIds(14).size(), 1u)  // RT_GROUP_ICON
      << "Explorer shows the first icon group";
  const std::string group = file_->Resource(14, HALVEX_PROGRAM_ICON);
  ASSERT_GE(group.size(), 6u) << "no icon group " << HALVEX_PROGRAM_ICON;
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, sizeof count);
  ASSERT_EQ(group.size(), 6 + count * sizeof(GroupEntry));
  std::vector<IconImage> carried;
  for (WORD i = 0; i < count; ++i) {
    GroupEntry entry{};
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    carried.push_back({entry.width ? entry.width : 256, entry.bitsPerPixel,
                       file_->Resource(3, entry.id)});  // RT_ICON
    EXPECT_EQ(carried.back().bytes.size(), entry.bytes) << "the group's size of image " << i;
  }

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
