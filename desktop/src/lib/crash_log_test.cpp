/*
 * Exercises the crash log against real files in a temporary folder, with the environment replaced
 * by a map. Failures are provoked through the file system itself: a file where a folder is needed,
 * a folder where the log should be, or a device that refuses writes. Most file tests compare the
 * exact log contents or the exact text on the error stream, so a change of wording or line breaks
 * in the log shows up here. The fixture changes the process-wide working directory, so these tests
 * must not run side by side in one process.
 */
#include "crash_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "testing/temp_dir.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;
using Environment = std::map<std::string, std::string>;

EnvironmentLookup lookup_in(const Environment& environment) {
  // Captures the map by reference and returns pointers into its strings, so the map must outlive
  // the lookup. A missing key gives null, as getenv does, while an empty value gives "", which
  // lets tests tell unset from empty.
  return [&environment](const char* name) -> const char* {
    auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
}

// A file that cannot be opened reads as empty text, so a missing log fails the comparison with the
// expected entry.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Contains none of the web runtime markers, so its entries carry the general heading.
const std::string kMessage =
    "程序启动失败，原因：error encountered during setup hook: 无法绑定本地端口：Address in use";

// Runs each test in a working directory of its own, for the last candidate.
class CrashLog : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    // The folder must exist before it can become the working directory.
    fs::create_directories(root() / "work");
    fs::current_path(root() / "work");
  }
  // Runs before the fixture's members are destroyed, so the process has left the temporary folder
  // by the time temp_ goes away.
  void TearDown() override { fs::current_path(previous_); }
  const fs::path& root() const { return temp_.path(); }

  TempDir temp_;
  fs::path previous_;
};

TEST_F(CrashLog, EntryHasTitleHeadingAndMessageBetweenEmptyLines) {
  EXPECT_EQ(crash_log_entry(kMessage), "\n===== 润文斋 启动失败 =====\n[启动失败] " + kMessage + "\n");
}

TEST_F(CrashLog, HeadingNamesTheMissingWebRuntime) {
  struct Case {
    std::string message;
    std::string heading;
  };
  // The upper-case rows prove that case is ignored. "web view 2" and "0x8007000", one digit short,
  // prove that a marker must appear whole.
  const Case cases[] = {
      {"WebView2 runtime not found", "WebView2 缺失"},
      {"webview2", "WebView2 缺失"},
      {"WEBVIEW2 LOADER", "WebView2 缺失"},
      {"HRESULT 0x80070002", "WebView2 缺失"},
      {"HRESULT 0X80070002", "WebView2 缺失"},
      {"web view 2", "启动失败"},
      {"0x8007000", "启动失败"},
      {"", "启动失败"},
      {kMessage, "启动失败"},
  };
  for (const Case& c : cases) EXPECT_EQ(crash_log_heading(c.message), c.heading) << c.message;
}

TEST_F(CrashLog, CandidatesFollowHomeThenTemporaryDirectoryThenWorkingDirectory) {
  struct Case {
    Environment environment;
    std::vector<fs::path> candidates;
  };
  // The last row has a HOME with the byte 0xff, which is never valid UTF-8, and an empty TMPDIR:
  // HOME is skipped and /tmp stands in for the temporary directory.
  const Case cases[] = {
      {{{"HOME", "/home/w"}, {"TMPDIR", "/t"}},
       {"/home/w/.lectorin-crash.log", "/t/lectorin-crash.log", "lectorin-crash.log"}},
      {{{"HOME", "/home/w"}}, {"/home/w/.lectorin-crash.log", "/tmp/lectorin-crash.log", "lectorin-crash.log"}},
      {{{"HOME", ""}, {"TMPDIR", "/t"}}, {"/t/lectorin-crash.log", "lectorin-crash.log"}},
      {{{"TMPDIR", "/t"}}, {"/t/lectorin-crash.log", "lectorin-crash.log"}},
      {{{"HOME", "/home/\xff"}, {"TMPDIR", ""}}, {"/tmp/lectorin-crash.log", "lectorin-crash.log"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(crash_log_candidates(lookup_in(c.environment)), c.candidates)
        << "HOME=" << (c.environment.count("HOME") ? c.environment.at("HOME") : "(unset)");
  }
}

TEST_F(CrashLog, WritableHomeTakesTheEntriesSilently) {
  // Neither folder exists yet, so the first report also has to create "home".
  Environment environment{{"HOME", (root() / "home").string()}, {"TMPDIR", (root() / "tmp").string()}};
  std::ostringstream errors;
  EXPECT_EQ(report_fatal_error(kMessage, lookup_in(environment), errors), root() / "home" / ".lectorin-crash.log");
  report_fatal_error("第二次", lookup_in(environment), errors);

  EXPECT_EQ(errors.str(), "");
  // Both entries in order show that the second report appends and does not replace the first.
  EXPECT_EQ(read_file(root() / "home" / ".lectorin-crash.log"),
            crash_log_entry(kMessage) + "\n" + crash_log_entry("第二次") + "\n");
  // Once a candidate has taken the entry, the later ones are not touched.
  EXPECT_FALSE(fs::exists(root() / "tmp" / "lectorin-crash.log"));
}

TEST_F(CrashLog, NoMessageWritesTheDefaultOne) {
  Environment environment{{"HOME", root().string()}};
  std::ostringstream errors;
  report_fatal_error(std::nullopt, lookup_in(environment), errors);
  EXPECT_EQ(read_file(root() / ".lectorin-crash.log"),
            crash_log_entry("(无错误详情：程序在初始化阶段退出，且未返回错误信息)") + "\n");
}

TEST_F(CrashLog, UnsetOrEmptyHomeFallsBackToTheTemporaryDirectory) {
  for (const Environment& environment : {Environment{{"TMPDIR", (root() / "tmp").string()}},
                                         Environment{{"HOME", ""}, {"TMPDIR", (root() / "tmp").string()}}}) {
    // Reports append, so without this the second round would find two entries in the log.
    fs::remove_all(root() / "tmp");
    std::ostringstream errors;
    report_fatal_error(kMessage, lookup_in(environment), errors);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(read_file(root() / "tmp" / "lectorin-crash.log"), crash_log_entry(kMessage) + "\n");
  }
}

TEST_F(CrashLog, UnwritableHomeIsReportedAndTheNextCandidateUsed) {
  // A file where the home folder should be: no folder can be made inside it, even by root.
  write_file(root() / "home-is-a-file", "");
  Environment environment{{"HOME", (root() / "home-is-a-file").string()}, {"TMPDIR", (root() / "tmp").string()}};
  std::ostringstream errors;
  report_fatal_error(kMessage, lookup_in(environment), errors);

  // Creating the parent folder fails silently; the one line reported comes from the open that
  // follows.
  EXPECT_EQ(errors.str(), "[lectorin] 无法打开日志 " + (root() / "home-is-a-file" / ".lectorin-crash.log").string() +
                              ": Not a directory\n");
  EXPECT_EQ(read_file(root() / "tmp" / "lectorin-crash.log"), crash_log_entry(kMessage) + "\n");
}

TEST_F(CrashLog, AFailedWriteIsReportedAndTheNextCandidateUsed) {
  fs::create_directories(root() / "home");
  // On Linux, /dev/full opens normally but fails each write with "No space left on device".
  // Through the link the open succeeds, so the write branch is reached and not the open branch.
  fs::create_symlink("/dev/full", root() / "home" / ".lectorin-crash.log");
  Environment environment{{"HOME", (root() / "home").string()}, {"TMPDIR", (root() / "tmp").string()}};
  std::ostringstream errors;
  report_fatal_error(kMessage, lookup_in(environment), errors);

  EXPECT_EQ(errors.str(), "[lectorin] 写日志失败 " + (root() / "home" / ".lectorin-crash.log").string() +
                              ": No space left on device\n");
  EXPECT_EQ(read_file(root() / "tmp" / "lectorin-crash.log"), crash_log_entry(kMessage) + "\n");
}

TEST_F(CrashLog, WhenEveryCandidateFailsTheEntryGoesToStandardError) {
  write_file(root() / "file", "");
  fs::create_directories(root() / "work" / "lectorin-crash.log");  // a folder cannot be opened for appending
  // HOME and TMPDIR both point at a plain file, which rules out the first two candidates; the
  // folder made above blocks the third.
  Environment environment{{"HOME", (root() / "file").string()}, {"TMPDIR", (root() / "file").string()}};
  std::ostringstream errors;
  report_fatal_error(kMessage, lookup_in(environment), errors);

  // One line per candidate in the order tried, then the notice and the entry. The last candidate
  // appears as the bare relative name because it is never made absolute.
  EXPECT_EQ(errors.str(),
            "[lectorin] 无法打开日志 " + (root() / "file" / ".lectorin-crash.log").string() + ": Not a directory\n" +
                "[lectorin] 无法打开日志 " + (root() / "file" / "lectorin-crash.log").string() + ": Not a directory\n" +
                "[lectorin] 无法打开日志 lectorin-crash.log: Is a directory\n" +
                "[lectorin] 所有候选路径均不可写，日志仅输出到 stderr\n" + crash_log_entry(kMessage) + "\n");
}

TEST_F(CrashLog, TheWorkingDirectoryIsTheLastResort) {
  write_file(root() / "file", "");
  // HOME is unset, so there are just two candidates: the blocked temporary path and the relative
  // one, which resolves to the fixture's "work" folder.
  Environment environment{{"TMPDIR", (root() / "file").string()}};
  std::ostringstream errors;
  report_fatal_error(kMessage, lookup_in(environment), errors);
  EXPECT_EQ(read_file(root() / "work" / "lectorin-crash.log"), crash_log_entry(kMessage) + "\n");
}

// What the failure dialog says: the explanation in the menu's language, the
// message as logged, and where the log is.
TEST(StartupFailureText, ExplainsGivesTheDetailsAndTheLog) {
  const std::string message = "程序启动失败，原因：内置服务组件启动后即退出（code=3 signal=none）。";
  // A path given here only has to appear in the text; the file need not exist.
  StartupFailureText chinese =
      startup_failure_text(message, fs::path("/home/w/.lectorin-crash.log"), MenuLanguage::Chinese);
  EXPECT_EQ(chinese.explanation, "程序启动时发生错误，未能打开窗口。\n请把下面的技术详情反馈给我们：");
  EXPECT_EQ(chinese.details, message + "\n\n（日志已写入：/home/w/.lectorin-crash.log）");
  // The message stays Chinese in the English dialog: only the explanation and the log note follow
  // the language, and no note is added without a log.
  StartupFailureText english = startup_failure_text(message, std::nullopt, MenuLanguage::English);
  EXPECT_EQ(english.explanation,
            "Something went wrong while starting, so the window could not open.\nPlease send us the technical details "
            "below:");
  EXPECT_EQ(english.details, message);
}

}  // namespace
}  // namespace lectorin
