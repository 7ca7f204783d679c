// The server ends with the program that started it: a desktop shell that
// crashed must not leave it running, holding the port and the database.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "server_process.h"

namespace lectorin {
namespace {

constexpr double kExitSeconds = 15;  // generous; nothing is timed against it

TEST(ServerLifetime, EndsWhenItsStandardInputPipeCloses) {
  ServerProcess server({}, ServerProcess::Start::Later);
  server.hold_standard_input();
  server.start();
  server.call("documents.create", {{"title", "留下"}, {"templateId", "novel"}});
  EXPECT_FALSE(server.exits_within(0.5)) << "the server ended while its parent still held it";

  server.close_standard_input();
  EXPECT_TRUE(server.exits_within(kExitSeconds)) << server.log();
  // A clean stop: the next run finds the work.
  server.start();
  EXPECT_EQ(server.call("documents.list").size(), 1u);
}

TEST(ServerLifetime, KeepsRunningWithStandardInputFromDevNull) {
  ServerProcess server;  // as a benchmark or a terminal with `< /dev/null` starts it
  EXPECT_FALSE(server.exits_within(1));
  EXPECT_EQ(server.call("documents.list").size(), 0u);
}

// A parent that is killed outright, with the server's standard input not
// its own (a background job of a shell gets /dev/null).
TEST(ServerLifetime, EndsWhenItsParentIsKilled) {
  // The orphaned server comes to us, so its end can be seen (and reaped).
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  ServerProcess folders({}, ServerProcess::Start::Later);
  std::filesystem::path pid_file = folders.root() / "server.pid";
  std::filesystem::path log = folders.root() / "server.log";
  // Without PORT the server picks a free port and says where it listens.
  std::string script = "HOST=127.0.0.1 HOME=" + (folders.root() / "home").string() +
                       " LECTORIN_CONFIG_DIR=" + folders.config_dir().string() +
                       " XDG_DATA_HOME=" + (folders.root() / "data").string() + " LECTORIN_NO_KEYRING=1 " +
                       LECTORIN_SERVER_BINARY + " >" + log.string() + " 2>&1 & echo $! > " + pid_file.string() +
                       "; exec sleep 600";
  pid_t parent = ::fork();
  if (parent == 0) {
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(parent, 0);
  pid_t server = 0;
  for (int waited = 0; waited < 10000 && server == 0; waited += 20) {
    std::ifstream(pid_file) >> server;
    if (server == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GT(server, 0) << "the server was not started";
  // Listening (said once the parent-death signal is armed).
  bool listening = false;
  for (int waited = 0; waited < 10000 && !listening; waited += 20) {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    listening = text.find("listening on") != std::string::npos;
    if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(listening) << "the server never listened";

  ::kill(parent, SIGKILL);
  ::waitpid(parent, nullptr, 0);
  bool gone = false;
  for (int waited = 0; waited < kExitSeconds * 1000 && !gone; waited += 20) {
    gone = ::waitpid(server, nullptr, WNOHANG) == server || (::kill(server, 0) != 0 && errno == ESRCH);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(gone) << "the server outlived its parent";
  if (!gone) ::kill(server, SIGKILL);
}

}  // namespace
}  // namespace lectorin
