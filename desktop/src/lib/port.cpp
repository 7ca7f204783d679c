#include "port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "unique_fd.h"

namespace lectorin {

Result<std::uint16_t> choose_port() {
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) return FatalError{std::string("无法绑定本地端口：") + std::strerror(errno)};

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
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
