// The real shell under Xvfb: its window, its menu keys, its page bridge, its
// start-up failures and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "crash_log.h"
#include "port.h"
#include "shell_process.h"
#include "x_session.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;

// Deadlines, generous: two cores, maybe shared with other suites. Nothing is timed against them.
constexpr double kStartSeconds = 60;
constexpr double kEventSeconds = 20;

// A shell whose "server" serves the test page (test_page_server.cpp).
class ShellWithTestPage : public ::testing::Test {
 protected:
  void SetUp() override {
    become_subreaper();
    install_.link_server(LECTORIN_TEST_PAGE_SERVER);
    install_fake_browser();
    std::map<std::string, std::string> environment = install_.environment(xvfb_.display());
    for (const auto& [name, value] : extra_environment()) environment[name] = value;
    shell_ = std::make_unique<ShellProcess>(install_, environment);
    ASSERT_TRUE(report_.wait_for("ready", kStartSeconds)) << "the test page never finished; shell stderr:\n"
                                                          << shell_->standard_error();
    window_ = x_.wait_for_window(shell_->pid(), std::nullopt, kEventSeconds);
    ASSERT_TRUE(window_) << "no window";
  }

  // The desktop's default handler for web addresses: a script that writes down what it was given.
  void install_fake_browser() {
    fs::path applications = install_.home() / ".local/share/applications";
    fs::create_directories(applications);
    fs::create_directories(install_.home() / ".config");
    fs::path script = install_.root() / "fake-browser";
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" >> " << opened_file().string() << "\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(applications / "fake-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fake browser\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::ofstream(install_.home() / ".config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n"
           "x-scheme-handler/https=fake-browser.desktop\n";
  }
  fs::path opened_file() const { return install_.root() / "opened.txt"; }
  virtual std::map<std::string, std::string> extra_environment() const { return {}; }

  Xvfb xvfb_;
  XConnection x_{xvfb_.display()};
  ShellInstall install_;
  ReportFile report_{install_.report()};
  std::unique_ptr<ShellProcess> shell_;
  std::optional<Window> window_;
};

TEST_F(ShellWithTestPage, TheServerGetsItsPortHostAndWebRoot) {
  std::optional<std::string> environment = report_.wait_for("env ", 0);
  ASSERT_TRUE(environment);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(*environment, match,
                               std::regex("env PORT=([0-9]+) HOST=127\\.0\\.0\\.1 "
                                          "LECTORIN_WEB_ROOT=(.*)")))
      << *environment;
  EXPECT_EQ(match[2].str(), install_.web_root().string());
  EXPECT_NE(std::stoi(match[1].str()), 0);
}

TEST_F(ShellWithTestPage, TheBridgeAnswersOnlyThePermittedCommands) {
  const std::vector<std::string> expected = {
      "loaded shell=object",
      "command plugin:dialog|save rejected plugin:dialog|save not allowed",
      "command plugin:dialog|message rejected plugin:dialog|message not allowed",
      "command plugin:shell|spawn rejected plugin:shell|spawn not allowed",
      "command plugin:fs|read_file rejected plugin:fs|read_file not allowed",
      "command plugin:opener|reveal_item_in_dir rejected plugin:opener|reveal_item_in_dir not allowed",
      "command plugin:window|close rejected plugin:window|close not allowed",
      "open_url file rejected Not allowed to open url file:///etc/passwd",
      "set_title other rejected window not found: other",
      "raw without token rejected command not allowed",
      "open_url https resolved null",
      "set_title main resolved null",
  };
  for (const std::string& line : expected) EXPECT_TRUE(report_.contains(line)) << "missing: " << line;
}

TEST_F(ShellWithTestPage, PagesOfOtherOriginsGetNothing) {
  // A sandboxed frame has an origin of its own: no bridge, and the raw channel refuses it.
  std::optional<std::string> frame = report_.wait_for("frame ", 0);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->starts_with("frame shell=undefined raw rejected")) << *frame;
  EXPECT_NE(frame->find("command not allowed"), std::string::npos) << *frame;
  // A frame from http://localhost:<port> is not even loaded.
  EXPECT_FALSE(report_.contains("served /foreign"));
  EXPECT_FALSE(report_.wait_for("foreign page ran", 0));
}

TEST_F(ShellWithTestPage, ThePageTitleBecomesTheWindowTitle) {
  EXPECT_EQ(x_.wait_for_title(*window_, "测试页 · Lectorin", kEventSeconds), "测试页 · Lectorin");
}

TEST_F(ShellWithTestPage, TheWindowHasItsSizesAndIcon) {
  EXPECT_EQ(x_.size_of(*window_), std::make_pair(1280, 820));
  EXPECT_EQ(x_.minimum_size_of(*window_), std::make_pair(960, 620));
  EXPECT_EQ(x_.icon_sizes_of(*window_), (std::vector<std::pair<int, int>>{{32, 32}}));
}

TEST_F(ShellWithTestPage, MenuKeysReachThePageAsEvents) {
  x_.focus(*window_);
  x_.press({"Control_L", "Shift_L", "h"});
  EXPECT_TRUE(report_.wait_for("event lectorin:go-home", kEventSeconds));
  EXPECT_FALSE(report_.contains("event lectorin:open-settings"));
  x_.press({"Control_L", "comma"});
  EXPECT_TRUE(report_.wait_for("event lectorin:open-settings", kEventSeconds));
}

// The page's full screen (focus mode) leaves the menu bar out: the page grows
// by its height, whether or not a window manager makes the window larger.
TEST_F(ShellWithTestPage, FullScreenForThePageLeavesOutTheMenuBar) {
  x_.focus(*window_);
  x_.press({"F11"});
  std::optional<std::string> before = report_.wait_for("height ", kEventSeconds);
  ASSERT_TRUE(before) << "the page never saw F11";
  int height = std::stoi(before->substr(std::string("height ").size()));
  auto grown = [&] {
    for (const std::string& line : report_.lines()) {
      if (line.starts_with("resized ") && std::stoi(line.substr(std::string("resized ").size())) > height) return true;
    }
    return false;
  };
  for (int i = 0; i < kEventSeconds * 20 && !grown(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(grown()) << "the page kept its height of " << height;
}

TEST_F(ShellWithTestPage, WebLinksGoToTheDesktopsDefaultHandler) {
  std::vector<std::string> opened;
  for (int i = 0; i < kEventSeconds * 20 && opened.size() < 2; ++i) {
    std::ifstream in(opened_file());
    opened.clear();
    for (std::string line; std::getline(in, line);) opened.push_back(line);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/from-link", "https://example.com/opened"}));
  EXPECT_EQ(x_.find_window(shell_->pid(), std::nullopt), window_) << "still one window";
}

TEST_F(ShellWithTestPage, ClosingTheWindowKillsTheServerAndExitsWithZero) {
  std::optional<std::string> started = report_.wait_for("started pid=", 0);
  ASSERT_TRUE(started);
  pid_t server = std::stoi(started->substr(std::string("started pid=").size()));
  ASSERT_EQ(::kill(server, 0), 0);

  x_.close(*window_);
  EXPECT_EQ(shell_->wait_for_exit(kStartSeconds), 0) << shell_->standard_error();
  EXPECT_TRUE(wait_until_gone(server, kEventSeconds)) << "the server outlived the shell";
}

// The server ending by itself is started again; one that keeps ending
// (three times within a minute) is left stopped, and the writer is told.
TEST_F(ShellWithTestPage, AServerThatKeepsEndingIsLeftStoppedWithAMessage) {
  auto started = [this] {
    std::vector<pid_t> servers;
    for (const std::string& line : report_.lines()) {
      if (line.starts_with("started pid=")) servers.push_back(std::stoi(line.substr(12)));
    }
    return servers;
  };
  for (std::size_t ended = 0; ended < 3; ++ended) {
    std::vector<pid_t> servers;
    for (int i = 0; i < kEventSeconds * 20 && servers.size() <= ended; ++i) {
      servers = started();
      if (servers.size() <= ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(servers.size(), ended + 1) << "not started again; shell stderr:\n" << shell_->standard_error();
    ::kill(servers.back(), SIGKILL);
  }
  EXPECT_TRUE(x_.wait_for_window(shell_->pid(), "Lectorin · local service stopped", kEventSeconds))
      << shell_->standard_error();
  EXPECT_EQ(started().size(), 3u) << "no fourth start";
  EXPECT_EQ(shell_->wait_for_exit(0), std::nullopt) << "the window stays";
  EXPECT_NE(shell_->standard_error().find("it is not started again"), std::string::npos);
}

// A company desktop sets proxy variables; the page comes from our own
// loopback server all the same, never through the (here dead) proxy.
class ShellBehindADeadProxy : public ShellWithTestPage {
 protected:
  std::map<std::string, std::string> extra_environment() const override {
    std::string dead = "http://127.0.0.1:" + std::to_string(unused_port()) + "/";
    return {{"http_proxy", dead}, {"HTTP_PROXY", dead}, {"https_proxy", dead}, {"all_proxy", dead}};
  }
  static int unused_port() {
    Result<std::uint16_t> port = choose_port();
    return port ? port.value() : 9;
  }
};

TEST_F(ShellBehindADeadProxy, ThePageLoadsDirectly) {
  EXPECT_TRUE(report_.contains("loaded shell=object"));
  EXPECT_EQ(x_.wait_for_title(*window_, "测试页 · Lectorin", kEventSeconds), "测试页 · Lectorin");
}

// One application id, one window: a second start brings the first forward
// and ends, instead of opening a second window with a server of its own on
// the same database.
TEST(ShellSecondStart, EndsAndLeavesTheFirstWindowAlone) {
  become_subreaper();
  SessionBus bus;
  Xvfb xvfb;
  XConnection x(xvfb.display());
  ShellInstall install;
  install.link_server(LECTORIN_TEST_PAGE_SERVER);
  std::map<std::string, std::string> environment = install.environment(xvfb.display());
  environment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
  ReportFile report(install.report());

  ShellProcess first(install, environment);
  ASSERT_TRUE(report.wait_for("ready", kStartSeconds)) << first.standard_error();
  std::optional<Window> window = x.wait_for_window(first.pid(), std::nullopt, kEventSeconds);
  ASSERT_TRUE(window);

  ShellProcess second(install, environment);
  EXPECT_EQ(second.wait_for_exit(kStartSeconds), 0) << second.standard_error();
  EXPECT_FALSE(x.find_window(second.pid(), std::nullopt));
  int servers = 0;
  for (const std::string& line : report.lines()) servers += line.starts_with("started pid=") ? 1 : 0;
  EXPECT_EQ(servers, 1) << "the second start started no server";
  EXPECT_EQ(first.wait_for_exit(0.5), std::nullopt) << "the first one runs on";
  EXPECT_EQ(x.find_window(first.pid(), std::nullopt), window);
}

// What the page hands over as a download (an export) goes where the writer
// says in a save dialog opened on the Downloads folder; when no dialog can be
// shown (here one is already open) it goes to the Downloads folder under a
// name that replaces nothing. The page hears where each went.
TEST(ShellDownloads, ASaveDialogOrAFreeNameInDownloadsAndThePageIsTold) {
  become_subreaper();
  Xvfb xvfb;
  XConnection x(xvfb.display());
  ShellInstall install;
  install.link_server(LECTORIN_TEST_PAGE_SERVER);
  fs::path downloads = install.home() / "Downloads";
  fs::create_directories(downloads);
  fs::create_directories(install.home() / ".config");
  std::ofstream(install.home() / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
  std::ofstream(downloads / "另一个.md") << "an earlier export";
  std::map<std::string, std::string> environment = install.environment(xvfb.display());
  environment["LECTORIN_TEST_PAGE"] = "download";
  ShellProcess shell(install, environment);
  ReportFile report(install.report());

  std::optional<Window> dialog = x.wait_for_window(shell.pid(), "Save the exported file", kStartSeconds);
  ASSERT_TRUE(dialog) << "no save dialog; shell stderr:\n" << shell.standard_error();
  std::ofstream(install.report().string() + ".second");  // the page hands over the second file now
  fs::path second = downloads / "另一个 (2).md";
  EXPECT_EQ(report.wait_for("notice downloadSaved", kEventSeconds), "notice downloadSaved " + second.string());
  EXPECT_EQ(read_text(second), "# 第二章\n");
  EXPECT_EQ(read_text(downloads / "另一个.md"), "an earlier export") << "a file of the same name is never replaced";

  fs::path first = downloads / "导出.md";
  std::optional<std::string> saved;
  for (int attempt = 0; attempt < 10 && !saved; ++attempt) {
    x.focus(*dialog);
    x.press({"Return"});  // the suggested name in the Downloads folder
    saved = report.wait_for("notice downloadSaved " + first.string(), 2);
  }
  EXPECT_TRUE(saved) << "the first file was never saved; shell stderr:\n" << shell.standard_error();
  EXPECT_EQ(read_text(first), "# 第一章\n");
}

// In a Chinese locale GTK picks its XIM input module; with no input-method
// framework running, a window using it stopped drawing once a text field had
// focus. What the writer types must appear on screen.
TEST(ShellInAChineseLocale, DrawsWhatIsTypedWithNoInputMethodRunning) {
  become_subreaper();
  Xvfb xvfb;
  XConnection x(xvfb.display());
  ShellInstall install;
  install.link_server(LECTORIN_TEST_PAGE_SERVER);
  // The machine may lack the zh_CN locale: it is built into the test's folder.
  fs::path locales = install.root() / "locales";
  fs::create_directories(locales);
  std::string build = "localedef -i zh_CN -f UTF-8 '" + (locales / "zh_CN.UTF-8").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(build.c_str()), 0) << "cannot build the zh_CN.UTF-8 locale (package locales)";
  std::map<std::string, std::string> environment = install.environment(xvfb.display());
  environment["LANG"] = "zh_CN.UTF-8";
  environment["LOCPATH"] = locales.string();
  environment["LECTORIN_TEST_PAGE"] = "typing";
  ShellProcess shell(install, environment);
  ReportFile report(install.report());

  ASSERT_TRUE(report.wait_for("typing ready", kStartSeconds)) << shell.standard_error();
  std::optional<Window> window = x.wait_for_window(shell.pid(), std::nullopt, kEventSeconds);
  ASSERT_TRUE(window);
  x.focus(*window);
  std::string before = x.pixels_of(*window);
  x.press({"a"});
  x.press({"b"});
  x.press({"c"});
  ASSERT_TRUE(report.wait_for("typed abc", kEventSeconds)) << "the keys never reached the field";
  bool drawn = false;
  for (int i = 0; i < kEventSeconds * 20 && !drawn; ++i) {
    drawn = x.pixels_of(*window) != before;
    if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(drawn) << "the typed text was never drawn";
}

TEST(ShellFolderChooser, AnswersWithTheChosenFolderOrNull) {
  become_subreaper();
  Xvfb xvfb;
  XConnection x(xvfb.display());
  ShellInstall install;
  install.link_server(LECTORIN_TEST_PAGE_SERVER);
  std::map<std::string, std::string> environment = install.environment(xvfb.display());
  environment["LECTORIN_TEST_PAGE"] = "dialog";  // the page asks twice for a folder
  ShellProcess shell(install, environment);
  ReportFile report(install.report());
  const std::string title = "选择数据保存目录";

  std::optional<Window> chooser = x.wait_for_window(shell.pid(), title, kStartSeconds);
  ASSERT_TRUE(chooser) << "no folder chooser; shell stderr:\n" << shell.standard_error();
  x.focus(*chooser);
  x.press({"Escape"});
  EXPECT_EQ(report.wait_for("dialog 1 ", kEventSeconds), "dialog 1 resolved null");

  chooser = x.wait_for_window(shell.pid(), title, kEventSeconds);
  ASSERT_TRUE(chooser);
  x.focus(*chooser);
  x.press({"Alt_L", "Home"});  // the chooser's way to the home folder, then its default button
  std::optional<std::string> chosen;
  for (int attempt = 0; attempt < 10 && !chosen; ++attempt) {
    x.press({"Return"});
    chosen = report.wait_for("dialog 2 ", 1);
  }
  EXPECT_EQ(chosen, "dialog 2 resolved \"" + install.home().string() + "\"");
}

// Start-up failures: a crash-log entry, a dialog that says so (and nothing
// else on screen), and status 1 once the writer closed it.
class ShellStartup : public ::testing::Test {
 protected:
  void SetUp() override { become_subreaper(); }
  std::string crash_log() const { return read_text(install_.home() / ".lectorin-crash.log"); }

  // Waits for the failure dialog and closes it with its default button.
  bool close_failure_dialog(ShellProcess& shell, const std::string& title, double seconds) {
    std::optional<Window> dialog = x_.wait_for_window(shell.pid(), title, seconds);
    if (!dialog) return false;
    for (int attempt = 0; attempt < 20 && !shell.wait_for_exit(0.5); ++attempt) {
      x_.focus(*dialog);
      x_.press({"Return"});
    }
    return true;
  }

  Xvfb xvfb_;
  XConnection x_{xvfb_.display()};
  ShellInstall install_;
};

TEST_F(ShellStartup, AMissingServerFileEndsWithStatusOneAndACrashLogEntry) {
  ShellProcess shell(install_, install_.environment(xvfb_.display()));
  EXPECT_TRUE(close_failure_dialog(shell, "Lectorin failed to start", kStartSeconds)) << shell.standard_error();
  EXPECT_EQ(shell.wait_for_exit(kStartSeconds), 1);
  std::string message = "程序启动失败，原因：error encountered during setup hook: 启动内置服务组件失败：" +
                        std::string("Failed to execute child process “") +
                        (install_.bin() / "lectorin-server").string() + "” (No such file or directory)";
  EXPECT_EQ(crash_log(), crash_log_entry(message) + "\n");
  EXPECT_EQ(shell.standard_error(), "");
  EXPECT_EQ(x_.top_level_maps_seen(), 1) << "the dialog, and no main window";
}

// A server that ends at once fails the start at once, and the writer sees what it said.
TEST_F(ShellStartup, AServerThatExitsAtOnceFailsAtOnceWithItsLastWords) {
  install_.write_server_script("echo 'cannot open the data directory /nowhere' >&2; exit 3");
  std::map<std::string, std::string> environment = install_.environment(xvfb_.display());
  environment["LANG"] = "zh_CN.UTF-8";  // the dialog speaks the menu's language
  ShellProcess shell(install_, environment);
  EXPECT_TRUE(close_failure_dialog(shell, "润文斋 启动失败", kStartSeconds)) << shell.standard_error();
  EXPECT_EQ(shell.wait_for_exit(kStartSeconds), 1);
  std::string log = crash_log();
  EXPECT_NE(log.find("内置服务组件启动后即退出（code=3 signal=none）。\n内置服务组件最后的输出：\n"
                     "cannot open the data directory /nowhere\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("15 秒"), std::string::npos) << "it never waited for the whole readiness wait";
}

TEST_F(ShellStartup, AServerThatNeverAnswersFailsWithItsPortInTheMessage) {
  install_.write_server_script("echo $$ > \"$0.pid\"\nexec sleep 600");
  ShellProcess shell(install_, install_.environment(xvfb_.display()));
  EXPECT_TRUE(close_failure_dialog(shell, "Lectorin failed to start", 90)) << shell.standard_error();
  EXPECT_EQ(shell.wait_for_exit(kStartSeconds), 1);
  std::string log = crash_log();
  EXPECT_TRUE(
      std::regex_search(log, std::regex("\\[启动失败\\] 程序启动失败，原因：error encountered during setup hook: "
                                        "内置服务组件未在 15 秒内就绪（端口 [0-9]+）。\n"
                                        "可能被杀毒软件拦截，或组件启动即崩溃。\n\n$")))
      << log;
  EXPECT_EQ(x_.top_level_maps_seen(), 1);
  pid_t server = std::stoi(read_text(install_.bin() / "lectorin-server.pid"));
  EXPECT_TRUE(wait_until_gone(server, kEventSeconds)) << "the server was not killed at exit";
}

TEST_F(ShellStartup, WithoutADisplayTheApplicationCannotBeBuilt) {
  install_.write_server_script("touch \"$0.ran\"");
  std::map<std::string, std::string> environment = install_.environment(xvfb_.display());
  environment.erase("DISPLAY");
  ShellProcess shell(install_, environment);
  EXPECT_EQ(shell.wait_for_exit(kStartSeconds), 101);
  EXPECT_NE(shell.standard_error().find("无法构建应用程序上下文"), std::string::npos) << shell.standard_error();
  EXPECT_FALSE(fs::exists(install_.bin() / "lectorin-server.ran")) << "no server is started";
  EXPECT_FALSE(fs::exists(install_.home() / ".lectorin-crash.log"));
}

// The real server, with a small home page in the resource folder.
TEST(ShellWithRealServer, OpensTheHomePageInTheWindowNamedRunwenzhai) {
  become_subreaper();
  Xvfb xvfb;
  XConnection x(xvfb.display());
  ShellInstall install;
  install.link_server(LECTORIN_SERVER_BINARY);
  fs::create_directories(install.web_root());
  fs::copy(LECTORIN_HOME_FIXTURE, install.web_root(), fs::copy_options::recursive);
  std::map<std::string, std::string> environment = install.environment(xvfb.display());
  environment["LANG"] = "zh_CN.UTF-8";  // the title is 润文斋 with either menu language
  ShellProcess shell(install, environment);

  std::optional<Window> window = x.wait_for_window(shell.pid(), "润文斋", kStartSeconds);
  ASSERT_TRUE(window) << shell.standard_error();
  std::vector<pid_t> servers = children_named(shell.pid(), "lectorin-server");
  ASSERT_EQ(servers.size(), 1u);

  bool painted = false;
  for (int i = 0; i < 400 && !painted; ++i) {
    painted = x.shows_content(*window, 40);
    if (!painted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(painted) << "the home page never appeared";

  // The shell's settings key reaches the page, which calls the server and answers through the bridge.
  // The empty page that warmed the web process while the server started is
  // not a step back: the home page is the only entry of its history.
  x.focus(*window);
  x.press({"Control_L", "comma"});
  EXPECT_EQ(x.wait_for_title(*window, "设置 · ok · 1", kEventSeconds), "设置 · ok · 1");

  x.close(*window);
  EXPECT_EQ(shell.wait_for_exit(kStartSeconds), 0) << shell.standard_error();
  EXPECT_TRUE(wait_until_gone(servers[0], kEventSeconds)) << "the server outlived the shell";
  // The web view keeps its storage in the shell's state folder, never beside the writer's data.
  EXPECT_TRUE(fs::exists(install.home() / ".local/share/lectorin/lectorin.db"));
  EXPECT_TRUE(fs::exists(install.home() / ".local/state/lectorin/web"));
  for (const char* web_data :
       {".local/share/lectorin/storage", ".local/share/lectorin/hsts-storage.sqlite", ".cache/lectorin"}) {
    EXPECT_FALSE(fs::exists(install.home() / web_data)) << web_data;
  }
  // Readable by the writer alone: the page's storage (the unsaved text), the
  // remembered port, the database and its backups.
  int checked = 0;
  for (const char* private_folder : {".local/state/lectorin", ".local/share/lectorin"}) {
    fs::path folder = install.home() / private_folder;
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_symlink()) continue;
      fs::perms expected = entry.is_directory() ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write;
      EXPECT_EQ(entry.status().permissions(), expected) << entry.path();
      ++checked;
    }
  }
  EXPECT_GT(checked, 5);
}

// Unsaved drafts wait in the page's local storage: a restarted shell must find
// them, so the page keeps its origin (the port) and its storage on disk.
TEST(ShellWithRealServer, ThePagesLocalStorageOutlivesARestart) {
  become_subreaper();
  Xvfb xvfb;
  XConnection x(xvfb.display());
  ShellInstall install;
  install.link_server(LECTORIN_SERVER_BINARY);
  fs::create_directories(install.web_root());
  fs::copy(LECTORIN_HOME_FIXTURE, install.web_root(), fs::copy_options::recursive);

  for (const char* expected : {"runs 1", "runs 2"}) {
    ShellProcess shell(install, install.environment(xvfb.display()));
    std::optional<Window> window = x.wait_for_window(shell.pid(), "润文斋", kStartSeconds);
    ASSERT_TRUE(window) << shell.standard_error();
    // The page is loaded once it answers the menu's go-home key.
    std::string title;
    for (int attempt = 0; attempt < 20 && title != expected; ++attempt) {
      x.focus(*window);
      x.press({"Control_L", "Shift_L", "h"});
      title = x.wait_for_title(*window, expected, 1);
    }
    EXPECT_EQ(title, expected) << shell.standard_error();
    x.close(*window);
    EXPECT_EQ(shell.wait_for_exit(kStartSeconds), 0) << shell.standard_error();
  }
}

}  // namespace
}  // namespace lectorin
