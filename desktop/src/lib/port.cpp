#include "port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "unique_fd.h"

namespace lectorin {

namespace {

sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

}  // namespace

// Bound as the server will bind it, so a port the server could not take is
// not chosen.
bool port_is_free(std::uint16_t port) {
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) return false;
  int reuse = 1;
  ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address = loopback_address(port);
  return ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
         ::listen(listener.get(), 1) == 0;
}

// Started again at once, the previous run's server may still be on its way
// out; a port that stays taken is someone else's, and costs half a second.
bool wait_until_free(std::uint16_t port) {
  constexpr int kAttempts = 5;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (port_is_free(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

Result<std::uint16_t> choose_port(std::optional<std::uint16_t> preferred) {
  if (preferred && *preferred != 0 && wait_until_free(*preferred)) return *preferred;

  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) return FatalError{std::string("无法绑定本地端口：") + std::strerror(errno)};

  sockaddr_in address = loopback_address(0);
  if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), 1) != 0) {
    return FatalError{std::string("无法绑定本地端口：") + std::strerror(errno)};
  }

  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    return FatalError{std::string("读取本地端口失败：") + std::strerror(errno)};
  }
  return static_cast<std::uint16_t>(ntohs(bound.sin_port));
}

}  // namespace lectorin
