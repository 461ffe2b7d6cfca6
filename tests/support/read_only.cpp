#include "tests/support/read_only.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/utf16_win32.h"
#else
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace halvex::testing {

namespace {

// The marker that starts the report of a failure without a number.
constexpr char Refusal[] = "refusal: ";

// The action's outcome as text, which a child process can hand back: "none",
// the failure's number, or for a failure without one the marker and its
// sentence. The test fails in the process that reads it (a failed
// expectation in a child would end with the child, unseen).
std::string ReportOf(const std::function<Error()>& action) {
  const Error error = action();
  if (!error) return "none";
  if (!error.HasNumber()) return Refusal + error.Message();
  return std::to_string(error.Number());
}

std::optional<std::uint32_t> FromReport(const std::string& report) {
  if (report == "none") return std::nullopt;
  if (report.rfind(Refusal, 0) == 0) {
    ADD_FAILURE() << "the action failed without a system error number: "
                  << report.substr(sizeof Refusal - 1);
    return 0;  // a refusal's number
  }
  return static_cast<std::uint32_t>(std::stoul(report));
}

std::optional<std::uint32_t> ErrorOf(const std::function<Error()>& action) {
  return FromReport(ReportOf(action));
}

}  // namespace

#ifdef _WIN32

void MakeReadOnly(const std::string& path) {
  ASSERT_TRUE(SetFileAttributesW(ToUtf16(path).c_str(), FILE_ATTRIBUTE_READONLY));
}

std::optional<std::uint32_t> RunUnprivileged(const std::string&,
                                             const std::function<Error()>& action) {
  return ErrorOf(action);
}

#else

void MakeReadOnly(const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0444), 0); }

std::optional<std::uint32_t> RunUnprivileged(const std::string& directory,
                                             const std::function<Error()>& action) {
  if (geteuid() != 0) return ErrorOf(action);

  EXPECT_EQ(chmod(directory.c_str(), 0777), 0);
  constexpr unsigned nobody = 65534;
  const std::string report = InChildAs(nobody, nobody, [&] { return ReportOf(action); });
  EXPECT_FALSE(report.empty()) << "the unprivileged child reported nothing";
  if (report.empty()) return std::nullopt;
  return FromReport(report);
}

std::string InChildAs(unsigned uid, unsigned gid, const std::function<std::string()>& action) {
  int channel[2];
  EXPECT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(90);
    const std::string text = action();
    if (write(channel[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      _exit(92);
    }
    _exit(0);
  }
  close(channel[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(got));
  }
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the child as user " << uid << " ended with status " << status;
  return text;
}

#endif

}  // namespace halvex::testing
