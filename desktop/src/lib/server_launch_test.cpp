/*
 * Runs the launch steps against small shell scripts in the place of lectorin-server, and once
 * against the real binary. Each test has its own temporary install tree, whose bin folder is
 * passed as the executable's folder, and a sidecar that starts out empty. What the drain reports
 * goes into a CollectedLines shared with the drain's thread, so a test waits for a line there
 * instead of expecting it as soon as the launch returns.
 */
#include "server_launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "port.h"
#include "testing/temp_dir.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;

// Lines the drain wrote, shared with its thread, which may outlive a test.
struct CollectedLines {
  std::mutex mutex;
  std::vector<std::string> lines;

  // Waits until `line` arrives; gives up after a generous deadline so a fault cannot hang the suite.
  bool wait_for(const std::string& line) {
    // 500 tries 20 ms apart make about ten seconds. The lock is released before each sleep, or the
    // drain could not add the awaited line.
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard lock(mutex);
        if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

// Two attempts are enough for the tests that fail before any readiness wait; the others raise the
// number.
ServerLaunchOptions quick_options(const std::shared_ptr<CollectedLines>& collected) {
  ServerLaunchOptions options;
  options.readiness_attempts = 2;
  // The sink holds its own share of `collected`, so a drain that outlives the test still writes to
  // a live object.
  options.drain_errors = [collected](std::string_view line) {
    std::lock_guard lock(collected->mutex);
    collected->lines.emplace_back(line);
  };
  return options;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// An install tree: <root>/bin holds the shell's place and the server.
class ServerLaunch : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(bin()); }
  fs::path bin() const { return temp_.path() / "bin"; }
  void install_server_script(const std::string& body) {
    // The temporary stream closes at the end of this statement. The script is then fully written
    // before it is run, and Linux refuses to execute a file that is still open for writing.
    std::ofstream(bin() / "lectorin-server") << "#!/bin/sh\n" << body << "\n";
    fs::permissions(bin() / "lectorin-server", fs::perms::owner_all);
  }

  std::uint16_t free_port() {
    Result<std::uint16_t> port = choose_port();
    if (!port) throw std::runtime_error(port.error().message);
    return port.value();
  }

  TempDir temp_;
  std::shared_ptr<CollectedLines> drained_ = std::make_shared<CollectedLines>();
  std::optional<SidecarState> sidecar_;
};

TEST_F(ServerLaunch, AMissingServerFileFailsTheSpawn) {
  // The folder exists but holds no server, so the failure comes from the spawn itself, and the
  // text after the Chinese prefix is GLib's own.
  Result<SpawnedServer> launched = launch_local_server(bin(), sidecar_, free_port(), quick_options(drained_));
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error().message, "启动内置服务组件失败：Failed to execute child process “" +
                                          (bin() / "lectorin-server").string() + "” (No such file or directory)");
  EXPECT_FALSE(sidecar_.has_value()) << "nothing was spawned, so nothing is registered";
}

TEST_F(ServerLaunch, AnUnknownOwnFolderAsksForRepackaging) {
  // The launch stops before any path is built, and the reason given here reappears inside the
  // message.
  Result<fs::path> unknown = FatalError{"No such file or directory"};
  Result<SpawnedServer> launched = launch_local_server(unknown, sidecar_, free_port(), quick_options(drained_));
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error().message,
            "未找到内置服务组件 lectorin-server：No such file or directory\n请先执行 desktop/build-desktop 重新打包。");
  EXPECT_FALSE(sidecar_.has_value());
}

// Given every attempt, a server that ended fails at once with its exit and
// last words, rather than after the whole wait with a guess.
TEST_F(ServerLaunch, AServerThatExitsAtOnceFailsWithItsExitAndLastWords) {
  // The script records its environment beside itself, as lectorin-server.env, before it exits with
  // 7, so the file is complete by the time the launch reports the exit. Of its two output streams,
  // only standard error may show up in the failure message.
  install_server_script(
      "printf '%s\\n%s\\n%s\\n' \"$PORT\" \"$HOST\" \"$LECTORIN_WEB_ROOT\" > \"$0.env\"\n"
      "echo 'console noise'; echo 'cannot open the data directory' >&2; echo 'giving up' >&2; exit 7");
  ServerLaunchOptions options = quick_options(drained_);
  options.readiness_attempts = kReadinessAttempts;
  std::uint16_t port = free_port();
  Result<SpawnedServer> launched = launch_local_server(bin(), sidecar_, port, options);
  ASSERT_FALSE(launched);
  EXPECT_TRUE(sidecar_.has_value()) << "registered right after the spawn";

  std::string environment = read_file(bin() / "lectorin-server.env");
  // The web root is derived from the folder above bin: <root>/bin leads to
  // <root>/share/lectorin/dist-h5.
  EXPECT_EQ(environment,
            std::to_string(port) + "\n127.0.0.1\n" + (temp_.path() / "share/lectorin/dist-h5").string() + "\n");
  EXPECT_EQ(launched.error().message,
            "内置服务组件启动后即退出（code=7 signal=none）。\n内置服务组件最后的输出：\n"
            "cannot open the data directory\ngiving up");

  // The launch can fail before the drain has written this line, so the test waits for it.
  EXPECT_TRUE(drained_->wait_for("[sidecar] terminated: code=7 signal=none"));
  // Taken only after wait_for has returned, since that locks the same mutex, which is not
  // recursive.
  std::lock_guard lock(drained_->mutex);
  EXPECT_EQ(drained_->lines, std::vector<std::string>{"[sidecar] terminated: code=7 signal=none"})
      << "the server's own output is never copied to the shell's";
}

TEST_F(ServerLaunch, AServerThatNeverAnswersIsNamedWithItsLastWords) {
  // With `exec` the sleep takes over the script's process, so the kill at the end of the test
  // reaches it and leaves no orphan behind.
  install_server_script("echo 'still opening the database' >&2; exec sleep 30");
  std::uint16_t port = free_port();
  ServerLaunchOptions options = quick_options(drained_);
  options.readiness_attempts = 100;  // two seconds: the line is read long before
  Result<SpawnedServer> launched = launch_local_server(bin(), sidecar_, port, options);
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error().message,
            not_ready_message(port) + "\n内置服务组件最后的输出：\nstill opening the database");
  // The launch failed, yet its process is still running and registered, so the test has to end it.
  cleanup_on_shutdown(sidecar_, RunEvent::Exit);
}

TEST_F(ServerLaunch, TheRealServerAnswersAndIsKilledAtExit) {
  // The server keeps its files in the test's folder and never touches a keyring.
  ::setenv("HOME", temp_.path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
  ::setenv("LECTORIN_CONFIG_DIR", (temp_.path() / "config").c_str(), 1);
  ::setenv("LECTORIN_NO_KEYRING", "1", 1);
  // The link puts the real binary under the name and in the folder where the spawn looks for it.
  fs::create_symlink(LECTORIN_SERVER_BINARY, bin() / "lectorin-server");

  ServerLaunchOptions options = quick_options(drained_);
  options.readiness_attempts = kReadinessAttempts;
  std::uint16_t port = free_port();
  Result<SpawnedServer> launched = launch_local_server(bin(), sidecar_, port, options);
  ASSERT_TRUE(launched) << launched.error().message;
  EXPECT_TRUE(probe_ready(port));

  cleanup_on_shutdown(sidecar_, RunEvent::Exit);
  // A process ended by SIGKILL has no exit code, hence code=none with signal 9.
  EXPECT_TRUE(drained_->wait_for("[sidecar] terminated: code=none signal=9"));
}

}  // namespace
}  // namespace lectorin
