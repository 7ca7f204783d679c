// The writer's unsaved text against what goes wrong on a real desktop, with
// the real shell, server and front end under Xvfb: the shell killed, the
// server killed, the page's web process crashed, the window closed. The page
// is driven by recovery_journey.js through the journey shell's page test
// hook; each step leaves a screenshot in LECTORIN_RECOVERY_SHOTS.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include "page_journey.h"
#include "shell_process.h"
#include "x_session.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Generous: two cores, maybe shared with other suites. Nothing is timed against them.
constexpr double kStartSeconds = 60;
constexpr double kQuietSeconds = 90;
const std::string kText = "夜里下了雨，檐下的灯一直亮着，没有人记得是谁点的。";

class UnsavedText : public ::testing::Test {
 protected:
  void SetUp() override {
    become_subreaper();
    ::signal(SIGPIPE, SIG_IGN);  // a shell that died must fail the test, not end it
    ASSERT_TRUE(fs::exists(fs::path(LECTORIN_WEB_BUILD) / "index.html"))
        << "no front-end build in " << LECTORIN_WEB_BUILD << " (npm run build in packages/client)";
    link_real_app(install_, LECTORIN_SERVER_BINARY, LECTORIN_WEB_BUILD);
    fs::create_directories(shots_);
  }

  std::map<std::string, std::string> environment(const std::string& phase, const std::string& then = "") {
    json config = {{"phase", phase},
                   {"then", then},
                   {"title", "潮声"},
                   {"chapter", "第一章"},
                   {"paragraph", "开篇"},
                   {"text", kText},
                   {"save", "保存"},
                   {"cancel", "取消"},
                   {"saveAndQuit", "保存并退出"},
                   {"quitQuestion", "当前内容尚未保存，是否保存后再退出？"}};
    fs::path script = install_.root() / ("recovery-" + phase + ".js");
    write_journey_script(script, config, LECTORIN_RECOVERY_SCRIPT);
    std::map<std::string, std::string> environment = install_.environment(xvfb_.display());
    environment["LECTORIN_TEST_SCRIPT"] = script.string();
    environment["LANG"] = "zh_CN.UTF-8";
    return environment;
  }

  struct Run {
    std::unique_ptr<ShellProcess> shell;
    Window window = 0;
  };

  Run start(const std::string& phase, const std::string& then = "") {
    Run run{std::make_unique<ShellProcess>(install_, environment(phase, then), ShellStreams::Pipes)};
    std::optional<Window> window = x_.wait_for_window(run.shell->pid(), std::nullopt, kStartSeconds);
    if (window) run.window = *window;
    return run;
  }

  // Follows the page with the test's own handlers and a screenshot for "wait shot".
  std::map<std::string, json> follow(Run& run, std::map<std::string, WaitHandler> handlers) {
    handlers["shot"] = [&](const std::string& name) -> std::optional<std::string> {
      std::string command = "DISPLAY=" + xvfb_.display() + " import -window " + std::to_string(run.window) + " '" +
                            (fs::path(shots_) / (name + ".png")).string() + "'";
      EXPECT_EQ(std::system(command.c_str()), 0) << "screenshot " << name;
      return "ok";
    };
    PageJourney journey = follow_page(*run.shell, handlers, kQuietSeconds);
    if (!journey.failure.empty()) ADD_FAILURE() << journey.failure;
    return journey.values;
  }

  pid_t server_of(const Run& run) {
    std::vector<pid_t> servers = children_named(run.shell->pid(), "lectorin-server");
    return servers.size() == 1 ? servers[0] : -1;
  }

  Xvfb xvfb_;
  XConnection x_{xvfb_.display()};
  ShellInstall install_;
  std::string shots_ = LECTORIN_RECOVERY_SHOTS;
};

// A crashed shell used to leave its server holding the port, so the next
// start took another port, another origin, and the unsaved text was not found.
TEST_F(UnsavedText, IsFoundAfterTheShellWasKilled) {
  Run first = start("type", "kill");
  ASSERT_NE(first.window, 0u) << first.shell->standard_error();
  pid_t server = server_of(first);
  std::map<std::string, json> typed = follow(first, {{"kill", [&](const std::string&) -> std::optional<std::string> {
                                                        ::kill(first.shell->pid(), SIGKILL);
                                                        return std::nullopt;
                                                      }}});
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(wait_until_gone(server, kStartSeconds)) << "the server outlived its shell";

  Run second = start("find");
  ASSERT_NE(second.window, 0u) << second.shell->standard_error();
  std::map<std::string, json> found = follow(second, {});
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(found["found"]["origin"], typed["typed"]["origin"]) << "the page keeps its origin";
  EXPECT_EQ(found["found"]["text"], kText);
}

// The server ending mid-session is started again on the same port; the page
// says so, the text stays in the editor, and the next save saves it.
TEST_F(UnsavedText, IsSavedAfterTheServerWasKilledAndStartedAgain) {
  Run run = start("type", "kill-server");
  ASSERT_NE(run.window, 0u) << run.shell->standard_error();
  pid_t server = server_of(run);
  std::map<std::string, json> values = follow(run, {{"kill-server", [&](const std::string&) {
                                                       ::kill(server, SIGKILL);
                                                       return std::optional<std::string>("ok");
                                                     }}});
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(values["saved"], json::array({kText}));
  pid_t restarted = server_of(run);
  EXPECT_NE(restarted, server);
  EXPECT_GT(restarted, 0);
  EXPECT_NE(run.shell->standard_error().find("[sidecar] restarted on port"), std::string::npos)
      << run.shell->standard_error();
}

// A crashed web process used to leave a blank window: the page is loaded
// again, says so, and its snapshot brings the text back.
TEST_F(UnsavedText, IsFoundAfterThePageCrashed) {
  Run run = start("type", "crash");
  ASSERT_NE(run.window, 0u) << run.shell->standard_error();
  std::map<std::string, json> values = follow(run, {{"crash", [&](const std::string&) -> std::optional<std::string> {
                                                       std::vector<pid_t> pages =
                                                           children_named(run.shell->pid(), "WebKitWebProcess");
                                                       EXPECT_FALSE(pages.empty()) << "no web process to crash";
                                                       for (pid_t page : pages) ::kill(page, SIGKILL);
                                                       return std::nullopt;  // that page is gone; its reload goes on
                                                     }}});
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(values["found"]["text"], kText);
  EXPECT_EQ(values["found"]["origin"], values["typed"]["origin"]);
}

// Closing the window asks the page, whose unsaved-changes dialog asks the
// writer: cancel keeps the window open, save and quit saves, then closes.
TEST_F(UnsavedText, ClosingTheWindowAsksAndSaveAndQuitSaves) {
  Run run = start("type", "close");
  ASSERT_NE(run.window, 0u) << run.shell->standard_error();
  int closes = 0;
  std::optional<int> status;
  std::map<std::string, json> values = follow(run, {{"close",
                                                     [&](const std::string&) {
                                                       ++closes;
                                                       EXPECT_EQ(run.shell->wait_for_exit(0), std::nullopt)
                                                           << "the window closed without asking";
                                                       x_.close(run.window);
                                                       return std::optional<std::string>("ok");
                                                     }},
                                                    {"quit", [&](const std::string&) -> std::optional<std::string> {
                                                       status = run.shell->wait_for_exit(kStartSeconds);
                                                       return std::nullopt;
                                                     }}});
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(values["askedAgain"], true);
  EXPECT_EQ(values["stayed"]["text"], kText) << "cancel kept the window and the text";
  EXPECT_EQ(status, 0) << run.shell->standard_error();

  Run after = start("saved");
  ASSERT_NE(after.window, 0u) << after.shell->standard_error();
  EXPECT_EQ(follow(after, {})["saved"], json::array({kText}));
}

}  // namespace
}  // namespace lectorin
