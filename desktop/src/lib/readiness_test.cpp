/*
 * Tests the readiness probe and the port chooser against real loopback sockets. A small server on
 * its own thread plays a scripted behaviour for each connection and records the requests it reads,
 * while the test thread calls probe_ready, wait_ready or choose_port and then compares results and
 * recorded requests. The server takes connections one at a time, so behaviours and requests keep
 * the order of the attempts. Silent and failing cases wait for real timeouts, so these tests take
 * real time.
 */
#include "readiness.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "port.h"
#include "unique_fd.h"

namespace lectorin {
namespace {

// What a canned server does with one connection.
struct Behaviour {
  // CloseAtOnce drops the connection without reading; StaySilent reads and records the request but
  // leaves the connection open without an answer.
  enum Kind { Reply, CloseAtOnce, StaySilent } kind = Reply;
  std::string reply;  // for Reply: written after the request, then the connection closes
};

Behaviour reply(std::string bytes) { return {Behaviour::Reply, std::move(bytes)}; }
Behaviour close_at_once() { return {Behaviour::CloseAtOnce, {}}; }
Behaviour stay_silent() { return {Behaviour::StaySilent, {}}; }

// A real TCP server on a loopback port that answers the n-th connection with
// the n-th behaviour (the last one repeats) and records every request.
class CannedTcpServer {
 public:
  // The port stays zero in the address, so the system picks one, and getsockname reads it back
  // into the same struct. The thread starts last because serve uses the listener at once. If
  // listening fails, the exception leaves before there is a thread to join.
  explicit CannedTcpServer(std::vector<Behaviour> behaviours) : behaviours_(std::move(behaviours)) {
    listener_ = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int yes = 1;
    ::setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_.get(), 16) != 0) {
      throw std::runtime_error("cannot listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~CannedTcpServer() {
    // The order matters: the flag is set first, then the shutdown wakes a blocked accept4 on
    // Linux, and only then can join return. Without the shutdown the thread could wait for another
    // connection for ever.
    stopping_ = true;
    ::shutdown(listener_.get(), SHUT_RDWR);
    thread_.join();
  }

  std::uint16_t port() const { return port_; }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, since the server thread may still be appending.
    return requests_;
  }

 private:
  void serve() {
    // If these were closed early, the probe would see the end of the stream instead of running
    // into its receive timeout.
    std::vector<UniqueFd> held;  // silent connections stay open until the server stops
    for (std::size_t n = 0; !stopping_; ++n) {
      UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!connection) return;
      // With two behaviours, connections 0, 1 and 2 get the first, the second and the second
      // again. The list must not be empty once a connection arrives, because size() - 1 would wrap
      // round.
      const Behaviour& behaviour = behaviours_[std::min(n, behaviours_.size() - 1)];
      if (behaviour.kind == Behaviour::CloseAtOnce) continue;
      std::string request = read_request(connection.get());
      {
        // Recorded before the reply is sent, so a test that has received the answer finds its
        // request in the list.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      if (behaviour.kind == Behaviour::StaySilent) {
        held.push_back(std::move(connection));
        continue;
      }
      ::send(connection.get(), behaviour.reply.data(), behaviour.reply.size(), MSG_NOSIGNAL);
    }
  }

  static std::string read_request(int fd) {
    std::string request;
    char chunk[256];
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd ready{fd, POLLIN, 0};
      // Two seconds without data end the read, so a client that sends only half a request cannot
      // hold the thread for good; what came so far is returned.
      if (::poll(&ready, 1, 2000) <= 0) break;
      ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      request.append(chunk, static_cast<std::size_t>(got));
    }
    return request;
  }

  std::vector<Behaviour> behaviours_;
  UniqueFd listener_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  // Guards requests_, the list shared between the server thread and the test.
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

TEST(Readiness, OnlyAnHttp11StatusLineWith200IsReady) {
  struct Case {
    const char* name;
    Behaviour behaviour;
    bool ready;
  };
  // The probe compares exactly 12 bytes, so "HTTP/1.1 2000" passes. "HTTP/1.1 20" has 11, and the
  // zero left in the probe's buffer makes the twelfth differ.
  const Case cases[] = {
      {"HTTP/1.1 200", reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), true},
      {"exactly the status line", reply("HTTP/1.1 200"), true},
      {"status line without reason", reply("HTTP/1.1 200\r\n\r\n"), true},
      {"HTTP/1.0 200", reply("HTTP/1.0 200 OK\r\n\r\n"), false},
      {"204", reply("HTTP/1.1 204 No Content\r\n\r\n"), false},
      {"redirect", reply("HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n"), false},
      {"only the first 12 bytes count", reply("HTTP/1.1 2000\r\n"), true},
      {"lower-case protocol", reply("http/1.1 200 OK\r\n\r\n"), false},
      {"short reply", reply("HTTP/1.1 20"), false},
      {"empty reply", reply(""), false},
      {"closes at once", close_at_once(), false},
      {"silent", stay_silent(), false},
  };
  for (const Case& c : cases) {
    // A fresh server for each row starts again at the first behaviour, and its destructor joins
    // the thread before the next row.
    CannedTcpServer server({c.behaviour});
    EXPECT_EQ(probe_ready(server.port()), c.ready) << c.name;
  }
}

TEST(Readiness, SendsExactlyTheProbeRequest) {
  CannedTcpServer server({reply("HTTP/1.1 200 OK\r\n\r\n")});
  ASSERT_TRUE(probe_ready(server.port()));
  std::string expected =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\nConnection: close\r\n\r\n";
  // Comparing the whole list also proves that one probe makes one request.
  EXPECT_EQ(server.requests(), std::vector<std::string>{expected});
}

TEST(Readiness, WaitsThroughFailedAttemptsUntilReady) {
  CannedTcpServer server(
      {close_at_once(), reply("HTTP/1.1 503 Busy\r\n\r\n"), stay_silent(), reply("HTTP/1.1 200 OK\r\n\r\n")});
  // The fourth attempt succeeds, after a closed connection, a 503 and a receive timeout; the fifth
  // is spare.
  EXPECT_EQ(wait_ready(server.port(), 5), std::nullopt);
  // The close-at-once attempt never sends a request: three were read.
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST(Readiness, GivesUpWithThePortInTheMessage) {
  CannedTcpServer server({reply("HTTP/1.0 200 OK\r\n\r\n")});
  Status status = wait_ready(server.port(), 3);
  ASSERT_TRUE(status);
  // The message text is fixed apart from the port: it speaks of 15 seconds even though only three
  // attempts were made.
  EXPECT_EQ(status->message, "内置服务组件未在 15 秒内就绪（端口 " + std::to_string(server.port()) +
                                 "）。\n可能被杀毒软件拦截，或组件启动即崩溃。");
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST(Readiness, NothingListeningIsNotReady) {
  // choose_port closes its own listener on return, so the number it gives normally has nobody
  // behind it and connecting is refused.
  Result<std::uint16_t> port = choose_port();
  ASSERT_TRUE(port) << port.error().message;
  Status status = wait_ready(port.value(), 2);
  ASSERT_TRUE(status);
  EXPECT_NE(status->message.find("（端口 " + std::to_string(port.value()) + "）"), std::string::npos);
}

TEST(Port, ChoosesAFreeLoopbackPortAndReleasesIt) {
  Result<std::uint16_t> port = choose_port();
  ASSERT_TRUE(port) << port.error().message;
  EXPECT_NE(port.value(), 0);
  // Released: the server can listen there at once.
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port.value());
  EXPECT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
}

TEST(Port, TakesThePreferredPortWhenItIsFree) {
  // The first call only finds a port that is free now; the second must return that same one
  // instead of asking the system for another.
  Result<std::uint16_t> free_port = choose_port();
  ASSERT_TRUE(free_port);
  Result<std::uint16_t> port = choose_port(free_port.value());
  ASSERT_TRUE(port) << port.error().message;
  EXPECT_EQ(port.value(), free_port.value());
}

TEST(Port, FallsBackToAnyFreePortWhenThePreferredIsTaken) {
  // No behaviours are needed: choose_port binds and never connects, so serve does not reach the
  // empty list.
  CannedTcpServer busy({});
  // The preferred port is tried five times with 100 ms pauses before the fallback, so this takes
  // about half a second. SO_REUSEADDR does not help here, as Linux refuses the bind while another
  // socket is listening.
  Result<std::uint16_t> port = choose_port(busy.port());
  ASSERT_TRUE(port) << port.error().message;
  EXPECT_NE(port.value(), busy.port());
  EXPECT_NE(port.value(), 0);
}

}  // namespace
}  // namespace lectorin
