/*
 * Checks the choice of port against real sockets, with a fresh state folder for each test. A call
 * of choose() plays one run of the shell, so two calls on the same folder are a first and a later
 * run. log_ gathers the reported decisions; it stays empty when no port was contested. The stale
 * server is the real lectorin-server binary, forked by the test.
 */
#include "server_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <thread>

#include "port.h"
#include "readiness.h"
#include "shell_state.h"
#include "testing/temp_dir.h"
#include "unique_fd.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;

// A listener of this process on 127.0.0.1:port: a stranger, not a lectorin-server.
UniqueFd listen_on(std::uint16_t port) {
  // The port is held only while the returned descriptor lives, so the caller has to keep it in a
  // variable.
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), 1) != 0) {
    throw std::runtime_error("cannot listen");
  }
  return listener;
}

class ServerPort : public ::testing::Test {
 protected:
  std::uint16_t any_port() {
    Result<std::uint16_t> port = choose_port();
    if (!port) throw std::runtime_error(port.error().message);
    return port.value();
  }
  Result<std::uint16_t> choose() {
    return choose_server_port(state_, [this](std::string_view line) { log_.emplace_back(line); });
  }

  TempDir temp_;
  fs::path state_ = temp_.path() / "state";
  std::vector<std::string> log_;
};

TEST_F(ServerPort, AFirstRunTakesAHomePortAndEveryLaterRunTheSame) {
  Result<std::uint16_t> first = choose();
  ASSERT_TRUE(first) << first.error().message;
  std::vector<std::uint16_t> candidates = home_port_candidates(state_);
  // Any candidate will do, since the earlier ones may be in use on the machine that runs the test.
  EXPECT_NE(std::find(candidates.begin(), candidates.end(), first.value()), candidates.end());
  EXPECT_EQ(remembered_port(state_), first.value());
  EXPECT_EQ(choose().value(), first.value());
  EXPECT_TRUE(log_.empty());
}

TEST_F(ServerPort, AStrangerOnThePortGivesThisRunAnotherAndKeepsTheRemembered) {
  std::uint16_t home = any_port();
  remember_port(state_, home);
  UniqueFd stranger = listen_on(home);
  // This process really does hold the port, so a check of pid and port alone would accept it, and
  // the test itself would be ended.
  remember_server(state_, ::getpid());  // even a remembered pid must really be our server

  Result<std::uint16_t> port = choose();
  ASSERT_TRUE(port) << port.error().message;
  EXPECT_NE(port.value(), home);
  EXPECT_EQ(remembered_port(state_), home) << "the next run tries the port where the page's storage is";
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("taken by another program"), std::string::npos) << log_[0];
}

// A server of ours that outlived its shell (an older version, say) holds the
// port: it is ended and the port taken back, so the page keeps its origin.
TEST_F(ServerPort, AStaleServerOfOursGivesThePortBack) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  std::uint16_t home = any_port();
  remember_port(state_, home);
  pid_t server = ::fork();
  if (server == 0) {
    std::string port = std::to_string(home);
    std::string home_dir = "HOME=" + temp_.path().string();
    std::string data = "XDG_DATA_HOME=" + (temp_.path() / "data").string();
    std::string config = "LECTORIN_CONFIG_DIR=" + (temp_.path() / "config").string();
    std::string port_env = "PORT=" + port;
    // envp points into the strings above, which live until execve replaces the process. The list
    // is the server's whole environment: nothing is inherited from the test, and its files land in
    // the temporary folder.
    char* envp[] = {port_env.data(),
                    home_dir.data(),
                    data.data(),
                    config.data(),
                    const_cast<char*>("HOST=127.0.0.1"),
                    const_cast<char*>("LECTORIN_NO_KEYRING=1"),
                    nullptr};
    char* argv[] = {const_cast<char*>(LECTORIN_SERVER_BINARY), nullptr};
    int null = ::open("/dev/null", O_RDWR);
    // Keeps the server's output out of the test's own, and its input off the terminal.
    for (int stream : {0, 1, 2}) ::dup2(null, stream);
    ::execve(LECTORIN_SERVER_BINARY, argv, envp);
    ::_exit(127);
  }
  ASSERT_GT(server, 0);
  // An empty result means the server answered. It must be listening before choose() runs, or the
  // port would look free and nothing would have to be taken back.
  ASSERT_FALSE(wait_ready(home, kReadinessAttempts)) << "the stale server never answered";
  remember_server(state_, server);

  Result<std::uint16_t> port = choose();
  ASSERT_TRUE(port) << port.error().message;
  EXPECT_EQ(port.value(), home);
  int status = 0;
  // The server is the test's own child, so once ended it can be reaped here. With WNOHANG a server
  // still running would give 0 instead of its pid.
  EXPECT_EQ(::waitpid(server, &status, WNOHANG), server) << "the stale server was ended";
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("still held by our previous server"), std::string::npos) << log_[0];
  // Still true only if the server was not ended and reaped above; it must not outlive a failed
  // test.
  if (::kill(server, 0) == 0) ::kill(server, SIGKILL);
}

TEST_F(ServerPort, WithoutAStateFolderAnyFreePort) {
  Result<std::uint16_t> port = choose_server_port(std::nullopt, [](std::string_view) {});
  ASSERT_TRUE(port);
  // Choosing a port does not keep it bound, so it still counts as free afterwards.
  EXPECT_TRUE(port_is_free(port.value()));
}

}  // namespace
}  // namespace lectorin
