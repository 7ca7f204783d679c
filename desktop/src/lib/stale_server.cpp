/*
 * Tells from /proc whether a process is the named server listening on a loopback port, and ends a
 * process by signal. Port and process are matched through the socket's inode: listening_inode
 * finds it by port, and holds_socket looks for it among the process's open descriptors.
 * end_process polls for the end, which also works for a process that is not a child of this one.
 */
#include "stale_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace lectorin {
namespace {

namespace fs = std::filesystem;

constexpr const char* kServerName = "lectorin-server";
// The kernel's listening state, 10, as the table prints it in hexadecimal.
constexpr const char* kListenState = "0A";

// The socket inode listening on 127.0.0.1:port, from the kernel's table.
std::optional<unsigned long> listening_inode(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
    unsigned long inode = 0;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode)) {
      continue;
    }
    std::size_t colon = local.find(':');
    if (state != kListenState || colon == std::string::npos) continue;
    // The address is the 32-bit value in memory order, printed as a number.
    unsigned long address = std::stoul(local.substr(0, colon), nullptr, 16);
    // Ports are printed in hexadecimal: 20000 stands in the table as 4E20.
    unsigned long local_port = std::stoul(local.substr(colon + 1), nullptr, 16);
    if (address == htonl(INADDR_LOOPBACK) && local_port == port) return inode;
  }
  return std::nullopt;
}

std::string executable_name(pid_t pid) {
  std::error_code error;
  fs::path target = fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "exe", error);
  if (error) return {};
  std::string name = target.filename().string();
  const std::string replaced = " (deleted)";  // an executable upgraded in place
  if (name.ends_with(replaced)) name.erase(name.size() - replaced.size());
  return name;
}

bool holds_socket(pid_t pid, unsigned long inode) {
  std::string wanted = "socket:[" + std::to_string(inode) + "]";
  std::error_code error;
  for (fs::directory_iterator it(fs::path("/proc") / std::to_string(pid) / "fd", error), end; !error && it != end;
       it.increment(error)) {
    // Kept apart from the loop's error, so a descriptor closed in the meantime is passed over and
    // the search goes on.
    std::error_code unreadable;
    if (fs::read_symlink(it->path(), unreadable).string() == wanted) return true;
  }
  return false;
}

// Ended: no such process, or only its zombie waiting for a parent.
bool has_ended(pid_t pid) {
  // Being refused permission means the process still exists; only ESRCH counts as ended.
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  std::ifstream stat(fs::path("/proc") / std::to_string(pid) / "stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The name in parentheses may itself contain ")", so the last one is sought; the state letter
  // stands two characters after it, as in "42 (a) b) Z".
  std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

bool wait_for_end(pid_t pid, std::chrono::milliseconds limit) {
  constexpr auto kPause = std::chrono::milliseconds(20);
  // Tests before each pause: a limit of 40 ms gives three tests, at 0, 20 and 40.
  for (auto waited = std::chrono::milliseconds(0); waited <= limit; waited += kPause) {
    if (has_ended(pid)) return true;
    std::this_thread::sleep_for(kPause);
  }
  return false;
}

}  // namespace

bool is_server_listening_on(pid_t pid, std::uint16_t port) {
  if (pid <= 0 || executable_name(pid) != kServerName) return false;
  std::optional<unsigned long> inode = listening_inode(port);
  return inode && holds_socket(pid, *inode);
}

bool end_process(pid_t pid, std::chrono::milliseconds grace) {
  // A process already gone counts as success; one that may not be signalled gives false without
  // waiting.
  if (::kill(pid, SIGTERM) != 0) return has_ended(pid);
  if (wait_for_end(pid, grace)) return true;
  ::kill(pid, SIGKILL);
  return wait_for_end(pid, std::chrono::seconds(2));
}

}  // namespace lectorin
