// The search for the Visual C++ build tools and the command line that runs
// the build in their environment: the decisions over a stand-in for what
// the system says, then what the system itself says of access under Wine.
#include "platform/win32/build_tools_win32.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "platform/win32/utf16_win32.h"

namespace halvex {
namespace {

// Works from plain text outwards: first the two string functions alone, then FindBuildTools over
// StandInSystem, then ChangeableByOthers over access lists made by hand, and last SystemBuildTools
// on the running machine. In the search cases the Program Files folder leads to the locator, the
// locator's output to an installation and that to its script, with the registry folders as the
// fallback; a file that others may change ends the search with a refusal. StandInSystem answers
// from maps that a test fills before the search and notes each program it is asked to run. The
// tables run under SCOPED_TRACE, so a failure names its case.
TEST(InstallationOfLocatorOutput, TheFirstLineWithoutItsEndAndSpaces) {
  const struct {
    std::string output;
    // Empty when the first line is blank, even if a later line holds a path: "   \r\nC:\\VS\r\n"
    // gives "". A UTF-8 byte order mark at the front is dropped, while spaces inside the name
    // stay.
    std::string installation;
  } cases[] = {
      {"C:\\VS\\BuildTools\r\n", "C:\\VS\\BuildTools"},
      {"C:\\VS\\BuildTools", "C:\\VS\\BuildTools"},
      {"  C:\\VS 2022\\Community \r\nC:\\VS\\Older\r\n", "C:\\VS 2022\\Community"},
      {"C:\\VS\\Preview\n", "C:\\VS\\Preview"},
      {"\xEF\xBB\xBF"
       "C:\\VS\\Gr\xC3\xB6\xC3\x9F"
       "e\r\n",
       "C:\\VS\\Gr\xC3\xB6\xC3\x9F"
       "e"},
      {"", ""},
      {"\r\n", ""},
      {"   \r\nC:\\VS\r\n", ""},  // a locator that found nothing prints nothing first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(InstallationOfLocatorOutput(c.output), c.installation);
  }
}

// cmd.exe takes the text between /c's first and last quote as it is, and
// reads "&", "^", "(", ")" and spaces inside the script's own quotes as
// plain characters; "%" it would expand even there, and no name holds '"'.
TEST(CommandLineThroughScript, QuotesWhatCmdReadsPlainAndRefusesTheRest) {
  const std::string cmd = "C:\\Windows\\system32\\cmd.exe";
  const auto line = [&](const std::string& vcvars) {
    // For D:\a^b\vcvars32.bat the part after /c is ""D:\a^b\vcvars32.bat" && nmake /f
    // Makefile.mak". With /s cmd.exe strips just the outer pair of quotes, so the script keeps its
    // own. One cmd.exe runs both commands, so nmake sees the variables the script sets, and &&
    // skips nmake if the script fails. /v:off keeps "!" plain, and /d leaves out AutoRun commands.
    return "\"" + cmd + "\" /d /v:off /s /c \"\"" + vcvars + "\" && nmake /f Makefile.mak\"";
  };
  const struct {
    std::string vcvars;
    // True for a name with "%", a quote or a line break. Quoting can't keep these plain: "%" may
    // still expand, a quote ends the quoted part early, and a line break ends the command.
    bool refused;
  } cases[] = {
      {"C:\\Program Files (x86)\\Microsoft Visual Studio\\2022\\BuildTools\\VC\\Auxiliary\\"
       "Build\\vcvars32.bat",
       false},
      {"D:\\R&D\\VS\\vcvars32.bat", false},
      {"D:\\a^b\\vcvars32.bat", false},
      {"D:\\Tools (old)!\\vcvars32.bat", false},
      {"D:\\100%\\vcvars32.bat", true},
      {"D:\\%PATH%\\vcvars32.bat", true},
      {"D:\\\"quoted\"\\vcvars32.bat", true},
      {"D:\\two\nlines\\vcvars32.bat", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vcvars);
    const std::optional<std::string> made =
        CommandLineThroughScript(cmd, c.vcvars, "nmake /f Makefile.mak");
    if (c.refused) {
      EXPECT_FALSE(made.has_value());
    } else {
      // value_or turns an unexpected refusal into a readable mismatch instead of an exception that
      // would end the remaining cases.
      EXPECT_EQ(made.value_or("(refused)"), line(c.vcvars));
    }
  }
  // The path of cmd.exe is held to the same rule as the script's: here the script's name is plain,
  // and the "%" in the first argument alone causes the refusal.
  EXPECT_FALSE(CommandLineThroughScript("C:\\%x%\\cmd.exe", "C:\\v.bat", "nmake").has_value());
}

// What the search is told, set by each case.
class StandInSystem final : public BuildToolsSystem {
 public:
  std::string ProgramFilesX86() override { return programFiles; }
  // Compares whole strings, with case and separators as written. A path joined with a doubled
  // separator is therefore not found, which is what the case with "C:\\PF86\\" relies on.
  bool IsFile(const std::string& path) override { return files.count(path) > 0; }
  std::optional<std::string> OutputOf(std::string_view program,
                                      std::string_view arguments) override {
    // Noted before the lookup, so runs that fail are listed too.
    asked.push_back(std::string(program) + " " + std::string(arguments));
    const auto answer = answers.find(std::string(arguments));
    // No entry means that the run failed, which differs from an entry holding "": a locator that
    // ran and found nothing.
    if (answer == answers.end()) return std::nullopt;
    return answer->second;
  }
  std::string LegacyVcFolder(std::string_view version) override {
    const auto folder = legacy.find(std::string(version));
    return folder == legacy.end() ? "" : folder->second;
  }
  // Knows just the exact paths listed; a listed folder says nothing about the files in it.
  bool OthersMayChange(const std::string& path) override { return changeable.count(path) > 0; }

  std::string programFiles = "C:\\PF86";
  std::set<std::string> files;
  std::map<std::string, std::string> answers;  // by the arguments the locator is given
  std::map<std::string, std::string> legacy;   // VC7 values by version
  std::set<std::string> changeable;
  std::vector<std::string> asked;
};

TEST(FindBuildTools, TheLocatorsInstallationThenTheRegistryNewestFirst) {
  const std::string locator = "C:\\PF86\\Microsoft Visual Studio\\Installer\\vswhere.exe";
  const std::string query(LocatorQuery);
  const std::string utf8 = "-utf8 " + query;
  const std::string vs2022 = "C:\\VS\\2022\\BuildTools";
  const std::string vcvars2022 = vs2022 + "\\VC\\Auxiliary\\Build\\vcvars32.bat";
  // This folder ends with a separator and vs12 does not. Both must lead to a script path with
  // exactly one separator before "bin", or IsFile would not find it.
  const std::string vs14 = "C:\\PF86\\Microsoft Visual Studio 14.0\\VC\\";
  const std::string vcvars14 = vs14 + "bin\\vcvars32.bat";
  const std::string vs12 = "C:\\PF86\\Microsoft Visual Studio 12.0\\VC";
  const std::string vcvars12 = vs12 + "\\bin\\vcvars32.bat";
  // Split before the "e" because a hex escape takes in all hex digits that follow: "\x9Fe" would
  // be read as one escape too large for a char.
  const std::string grosse =
      "C:\\VS\\Gr\xC3\xB6\xC3\x9F"
      "e";
  const auto refused = [](const std::string& path) {
    return "The Visual C++ build tools' \"" + path +
           "\" lies where users other than the administrators may change it, so it was not run.";
  };
  const struct {
    const char* what;
    std::set<std::string> files;
    // A case that has an entry for query but none for utf8 plays the older locator: the call with
    // -utf8 yields nullopt, and the second call gets the answer. The bytes F6 DF in one such
    // answer are not valid UTF-8, so that case goes on to version 14.0.
    std::map<std::string, std::string> answers;
    std::map<std::string, std::string> legacy;
    std::set<std::string> changeable;
    std::string programFiles;
    // The script's path, then the refusal. At most one is filled, and both are empty when nothing
    // was found. A refusal leaves the path empty even where vcvars14 is there and could have been
    // taken.
    FoundBuildTools found;
  } cases[] = {
      {"the locator's installation",
       {locator, vcvars2022, vcvars14},
       {{utf8, vs2022 + "\r\n"}},
       {{"14.0", vs14}},
       {},
       "C:\\PF86",
       {vcvars2022, ""}},
      {"the Program Files folder with a separator at its end",
       {locator, vcvars2022},
       {{utf8, vs2022 + "\r\n"}},
       {},
       {},
       "C:\\PF86\\",
       {vcvars2022, ""}},
      {"a locator older than -utf8, answering in ASCII",
       {locator, vcvars2022},
       {{query, vs2022 + "\r\n"}},
       {},
       {},
       "C:\\PF86",
       {vcvars2022, ""}},
      {"a locator older than -utf8, answering in its code page: not taken",
       {locator, grosse + "\\VC\\Auxiliary\\Build\\vcvars32.bat", vcvars14},
       {{query,
         "C:\\VS\\Gr\xF6\xDF"
         "e\r\n"}},
       {{"14.0", vs14}},
       {},
       "C:\\PF86",
       {vcvars14, ""}},
      {"a name in UTF-8 from -utf8",
       {locator, grosse + "\\VC\\Auxiliary\\Build\\vcvars32.bat"},
       {{utf8, grosse + "\r\n"}},
       {},
       {},
       "C:\\PF86",
       {grosse + "\\VC\\Auxiliary\\Build\\vcvars32.bat", ""}},
      {"no installation with the C++ tools: Visual Studio 2015",
       {locator, vcvars14},
       {{utf8, ""}},
       {{"14.0", vs14}, {"12.0", vs12}},
       {},
       "C:\\PF86",
       {vcvars14, ""}},
      {"an installation without its script",
       {locator, vcvars12},
       {{utf8, vs2022 + "\r\n"}},
       {{"12.0", vs12}},
       {},
       "C:\\PF86",
       {vcvars12, ""}},
      {"no locator: the newest version whose script is there",
       {vcvars12},
       {},
       {{"14.0", vs14}, {"12.0", vs12}},
       {},
       "C:\\PF86",
       {vcvars12, ""}},
      {"no Program Files folder known",
       {locator, vcvars2022, vcvars14},
       {{utf8, vs2022 + "\r\n"}},
       {{"14.0", vs14}},
       {},
       "",
       {vcvars14, ""}},
      {"a locator that others may change is not asked",
       {locator, vcvars2022, vcvars14},
       {{utf8, vs2022 + "\r\n"}},
       {{"14.0", vs14}},
       {locator},
       "C:\\PF86",
       {"", refused(locator)}},
      {"a script that others may change, and no older one taken instead",
       {locator, vcvars2022, vcvars14},
       {{utf8, vs2022 + "\r\n"}},
       {{"14.0", vs14}},
       {vcvars2022},
       "C:\\PF86",
       {"", refused(vcvars2022)}},
      {"an old one that others may change",
       {vcvars14},
       {},
       {{"14.0", vs14}},
       {vcvars14},
       "C:\\PF86",
       {"", refused(vcvars14)}},
      {"nothing at all", {}, {}, {}, {}, "C:\\PF86", {"", ""}},
      {"registry values whose scripts are gone",
       {},
       {},
       {{"14.0", vs14}, {"12.0", vs12}},
       {},
       "C:\\PF86",
       {"", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so no file or answer carries over from the one before.
    StandInSystem system;
    system.files = c.files;
    system.answers = c.answers;
    system.legacy = c.legacy;
    system.changeable = c.changeable;
    system.programFiles = c.programFiles;
    const FoundBuildTools found = FindBuildTools(system);
    EXPECT_EQ(found.vcvars, c.found.vcvars);
    EXPECT_EQ(found.refusal, c.found.refusal);
  }
}

// What the locator is asked, by its full path: -utf8 first, and only
// where that fails, the same without it.
TEST(FindBuildTools, AsksTheLocatorAtItsFixedPlaceForTheNewestWithTheX86Tools) {
  const std::string locator = "C:\\PF86\\Microsoft Visual Studio\\Installer\\vswhere.exe";
  // Spelled out instead of using LocatorQuery, so that a change to that constant shows up here.
  const std::string query =
      "-latest -products * -requires Microsoft.VisualStudio.Component.VC.Tools.x86.x64 "
      "-property installationPath";
  StandInSystem system;
  // The locator exists but has no answers, so both runs fail and both command lines end up in
  // asked.
  system.files = {locator};
  (void)FindBuildTools(system);
  // Compares the whole list: the order counts, and a third run would fail the test too.
  EXPECT_EQ(system.asked,
            (std::vector<std::string>{locator + " -utf8 " + query, locator + " " + query}));
}

// Well-known SIDs, made once, for the access lists below.
class Sids {
 public:
  // The pointer stays good as long as this object lives: a map does not move its elements when
  // others are added, and a buffer once filled is not resized again.
  PSID Of(WELL_KNOWN_SID_TYPE type) {
    auto& sid = sids_[type];
    if (sid.empty()) {
      sid.resize(SECURITY_MAX_SID_SIZE);
      // Holds the buffer's size going in and the SID's real length coming out. The buffer keeps
      // its full size, since a SID carries its own length.
      DWORD size = SECURITY_MAX_SID_SIZE;
      EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid.data(), &size));
    }
    return sid.data();
  }

 private:
  std::map<WELL_KNOWN_SID_TYPE, std::vector<unsigned char>> sids_;
};

TEST(ChangeableByOthers, AnyRightToChangeForAnUntrustedTrustee) {
  Sids sids;
  // The administrators and the system.
  struct AdministratorsAndSystem final : Trustees {
    explicit AdministratorsAndSystem(Sids& known) : sids(known) {}
    bool Trusted(const SID* sid) const override {
      // EqualSid takes pointers that are not const, though it only reads through them.
      PSID id = const_cast<SID*>(sid);
      return EqualSid(id, sids.Of(WinBuiltinAdministratorsSid)) ||
             EqualSid(id, sids.Of(WinLocalSystemSid));
    }
    Sids& sids;
  } trusted(sids);
  const SID* admins = static_cast<const SID*>(sids.Of(WinBuiltinAdministratorsSid));
  const SID* users = static_cast<const SID*>(sids.Of(WinBuiltinUsersSid));
  const SID* everyone = static_cast<const SID*>(sids.Of(WinWorldSid));
  const SID* authenticated = static_cast<const SID*>(sids.Of(WinAuthenticatedUserSid));
  // The harmless base of most entries for users: the right added to it is then what decides the
  // case.
  constexpr std::uint32_t ReadAndRun = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
  const struct {
    const char* what;
    // The owner matters apart from the entries, because Windows normally lets an owner rewrite the
    // access list. An owner outside the two accepted SIDs thus suffices, even if the list names
    // only administrators.
    bool ownerTrusted;
    // Each entry is allow (true) or deny (false), the SID it names and the mask of rights.
    std::vector<AccessEntry> entries;
    // At a drive's root FILE_APPEND_DATA, which on a folder means adding subfolders, is let pass:
    // new folders there don't alter those already present. FILE_DELETE_CHILD still counts, since
    // it would let an existing folder be removed.
    bool isRoot;
    bool changeable;
  } cases[] = {
      {"Program Files: administrators all, users read and run",
       true,
       {{true, admins, FILE_ALL_ACCESS}, {true, users, ReadAndRun}},
       false,
       false},
      {"an owner that is not trusted", false, {{true, admins, FILE_ALL_ACCESS}}, false, true},
      {"users may write", true, {{true, users, ReadAndRun | FILE_WRITE_DATA}}, false, true},
      {"users may add folders", true, {{true, users, ReadAndRun | FILE_APPEND_DATA}}, false, true},
      {"everyone may delete it", true, {{true, everyone, ReadAndRun | DELETE}}, false, true},
      {"users may delete what it holds",
       true,
       {{true, users, ReadAndRun | FILE_DELETE_CHILD}},
       false,
       true},
      {"users may change its list",
       true,
       {{true, authenticated, ReadAndRun | WRITE_DAC}},
       false,
       true},
      {"users may take it", true, {{true, users, ReadAndRun | WRITE_OWNER}}, false, true},
      {"users may change attributes only",
       true,
       {{true, users, ReadAndRun | FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA}},
       false,
       false},
      {"a deny for users is not weighed: the allow counts",
       true,
       {{false, users, FILE_WRITE_DATA}, {true, users, FILE_WRITE_DATA}},
       false,
       true},
      {"a drive's root where users may add folders",
       true,
       {{true, admins, FILE_ALL_ACCESS}, {true, authenticated, ReadAndRun | FILE_APPEND_DATA}},
       true,
       false},
      {"a drive's root where users may delete what it holds",
       true,
       {{true, authenticated, ReadAndRun | FILE_DELETE_CHILD}},
       true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AccessList list;
    for (const AccessEntry& entry : c.entries) list.Add(entry);
    EXPECT_EQ(ChangeableByOthers(c.ownerTrusted, list, c.isRoot, trusted), c.changeable);
  }
  AccessList none;
  // With a good owner and no entries, this flag alone decides. Windows grants everyone full access
  // to an object without a list, whereas a list that is present but empty grants nothing.
  none.everyoneMayDoAll = true;
  EXPECT_TRUE(ChangeableByOthers(true, none, false, trusted)) << "no list at all";
  AccessList unweighed;
  // An allowing entry that could not be weighed counts as changeable, so doubt leads to a refusal.
  unweighed.unknownAllows = true;
  EXPECT_TRUE(ChangeableByOthers(true, unweighed, false, trusted)) << "an entry not weighed";
}

// The system's own answer: the system's cmd.exe, in folders only the
// administrators and the user may change, is not; a script in a folder
// whose list lets everyone write is, and so is one below such a folder.
TEST(SystemBuildTools, AFolderEveryoneMayWriteIsNotTrusted) {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::string cmd = FromUtf16(std::wstring(system, length)) + "\\cmd.exe";
  EXPECT_FALSE(SystemBuildTools().OthersMayChange(cmd)) << cmd;

  testing::ScratchDirectory scratch;
  const std::string open = scratch / "open";
  testing::MakeDirectory(open);
  testing::MakeDirectory(open + "\\Build");
  testing::WriteFileBytes(open + "\\Build\\vcvars32.bat", "@rem\r\n");
  // Asked before the list changes, so that the later yes can only come from the new list.
  EXPECT_FALSE(SystemBuildTools().OthersMayChange(open + "\\Build\\vcvars32.bat"));
  PSECURITY_DESCRIPTOR everyoneWrites = nullptr;
  // P shuts out entries inherited from above, and OICI marks each entry for files and folders
  // below. Full access (FA) goes to the system (SY), the administrators (BA) and everyone (WD).
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;WD)", SDDL_REVISION_1, &everyoneWrites,
      nullptr));
  const BOOL set =
      SetFileSecurityW(ToUtf16(open).c_str(), DACL_SECURITY_INFORMATION, everyoneWrites);
  // The conversion allocated the descriptor for the caller to free. It is freed before the ASSERT,
  // which leaves the test at once on failure.
  LocalFree(everyoneWrites);
  ASSERT_TRUE(set) << "error " << GetLastError();
  EXPECT_TRUE(SystemBuildTools().OthersMayChange(open + "\\Build\\vcvars32.bat"));
  EXPECT_TRUE(SystemBuildTools().OthersMayChange(open));
}

// The 32-bit Program Files folder as the system names it: what a 32-bit
// program's ProgramFiles variable holds, on a 64-bit Windows too.
TEST(SystemBuildTools, TheProgramFilesFolderIsTheKnownFolder) {
  wchar_t expected[MAX_PATH];
  // Needs a 32-bit test program: on a 64-bit Windows, a 64-bit one would find the other Program
  // Files folder in this variable.
  const DWORD length = GetEnvironmentVariableW(L"ProgramFiles", expected, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(SystemBuildTools().ProgramFilesX86(), FromUtf16(std::wstring(expected, length)));
}

}  // namespace
}  // namespace halvex
