#include "readiness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "unique_fd.h"

namespace lectorin {
namespace {

constexpr auto kReadTimeout = std::chrono::milliseconds(500);
constexpr auto kPause = std::chrono::milliseconds(20);
constexpr std::string_view kReadyStatusLine = "HTTP/1.1 200";

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL: a server that closed at once must fail the attempt, not kill the shell.
    ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace

bool probe_ready(std::uint16_t port) {
  UniqueFd connection(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!connection) return false;

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  // A plain blocking connect: on loopback it is refused or accepted at once.
  if (::connect(connection.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;

  timeval timeout{};
  timeout.tv_usec = std::chrono::duration_cast<std::chrono::microseconds>(kReadTimeout).count();
  ::setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);  // failure ignored

  std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n";
  if (!send_all(connection.get(), request)) return false;

  // One read into a zeroed buffer: a reply shorter than the status line fails on the zeros.
  std::array<char, 64> buffer{};
  if (::recv(connection.get(), buffer.data(), buffer.size(), 0) < 0) return false;
  return std::string_view(buffer.data(), kReadyStatusLine.size()) == kReadyStatusLine;
}

Status wait_ready(std::uint16_t port, int attempts, const std::function<bool()>& ended) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (probe_ready(port)) return std::nullopt;
    if (ended && ended()) break;
    std::this_thread::sleep_for(kPause);
  }
  return FatalError{not_ready_message(port)};
}

std::string not_ready_message(std::uint16_t port) {
  return "内置服务组件未在 15 秒内就绪（端口 " + std::to_string(port) + "）。\n可能被杀毒软件拦截，或组件启动即崩溃。";
}

}  // namespace lectorin
