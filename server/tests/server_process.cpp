/*
 * Launches the server binary as a child process for a test, waits until it answers over HTTP, and
 * ends it with SIGTERM or SIGKILL. start() prepares port, environment and standard streams, forks,
 * then hands over to wait_until_ready(), which polls GET /. pid_ is the shared state: it is -1
 * while no child is tracked, and start() overwrites it, so the previous child has to be ended
 * first. post() and call() go through client(), while the socket functions at the end bypass
 * httplib so that a test controls and sees the exact bytes.
 */
#include "server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lectorin {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartWait = 15s;
constexpr auto kStopWait = 10s;

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A port nobody listens on right now: bind to port 0 and ask which one it got.
int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  // The port is given back here, so the returned number is not reserved: another process can take
  // it before the server binds it.
  if (fd >= 0) ::close(fd);
  if (!ok) throw std::runtime_error("no free loopback port");
  return ntohs(address.sin_port);
}

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// True once the child has ended (and is reaped), waiting at most `limit`.
bool wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    int status = 0;
    // waitpid gives 0 while the child runs and -1 on an error, such as a child already reaped;
    // both count as "not ended" and wait for the deadline. Checking before the deadline means a
    // limit of 0 still gets one look.
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

}  // namespace

ServerProcess::ServerProcess(std::filesystem::path web_root, Start when) : web_root_(std::move(web_root)) {
  std::filesystem::create_directories(root() / "home");
  std::filesystem::create_directories(data_dir());
  // If start() throws here, the destructor does not run, so wait_until_ready() has to end and reap
  // the child before it throws.
  if (when == Start::Now) start();
}

std::string ServerProcess::log() const { return read_text(root() / "server.log"); }

ServerProcess::~ServerProcess() {
  kill9();
  close_standard_input();
}

void ServerProcess::start() {
  // Without use_port() each start picks a new port, so port_ may differ after restart() and a
  // client made earlier may point at the old one.
  port_ = wanted_port_ != 0 ? wanted_port_ : free_port();
  std::vector<std::string> env = {
      "PORT=" + std::to_string(port_),
      "HOST=127.0.0.1",
      "HOME=" + (root() / "home").string(),
      "LECTORIN_CONFIG_DIR=" + config_dir().string(),
      "XDG_DATA_HOME=" + (root() / "data").string(),
      "LECTORIN_NO_KEYRING=1",  // test keys must never reach the writer's real keyring
  };
  if (!web_root_.empty()) env.push_back("LECTORIN_WEB_ROOT=" + web_root_.string());
  env.insert(env.end(), extra_env_.begin(), extra_env_.end());
  // Everything the child needs is made before fork: after it, only exec.
  std::vector<char*> envp;
  // These pointers lead into the strings of `env`, so `env` must stay alive and unchanged until
  // execve. The list has to end with a null pointer.
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string binary = LECTORIN_SERVER_BINARY;
  char* argv[] = {binary.data(), nullptr};
  // O_APPEND lets later starts continue the same file, so log() covers every run of this object.
  int log = ::open((root() / "server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  // A server whose standard input is a pipe ends with it; /dev/null it ignores.
  int input[2] = {-1, -1};
  // With a held pipe, input[0] is the server's end and input[1] ours. With /dev/null, input[1]
  // stays -1, which close_standard_input() skips.
  if (hold_input_ ? ::pipe2(input, O_CLOEXEC) != 0 : (input[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0) {
    throw std::runtime_error("no standard input for the server");
  }

  pid_ = ::fork();
  // dup2 makes copies without close-on-exec, so the server keeps descriptors 0 to 2 while the
  // originals vanish at execve. That includes the child's copy of the pipe's write end; if it
  // survived, closing ours would never give the server end of input. _exit is reached only when
  // execve fails.
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // no stray server when the tests die
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
    ::execve(argv[0], argv, envp.data());
    ::_exit(127);
  }
  ::close(log);
  ::close(input[0]);
  // Lets go of the pipe of an earlier start before its descriptor is overwritten.
  close_standard_input();
  input_fd_ = input[1];
  if (pid_ < 0) throw std::runtime_error("fork failed");
  wait_until_ready();
}

void ServerProcess::wait_until_ready() {
  auto deadline = std::chrono::steady_clock::now() + kStartWait;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // A child that dies early is reported at once with its log, not after the full wait. It is
    // reaped by this call, so pid_ must be cleared or a later kill could hit a reused id.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("lectorin-server exited at start:\n" + read_text(root() / "server.log"));
    }
    auto client = this->client();
    client.set_connection_timeout(1);
    // A refused connection gives an empty reply and, like any status but 200, leads to another
    // try.
    if (auto reply = client.Get("/"); reply && reply->status == 200) return;
    std::this_thread::sleep_for(20ms);
  }
  kill9();
  throw std::runtime_error("lectorin-server did not answer GET /:\n" + read_text(root() / "server.log"));
}

void ServerProcess::stop() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  // A server that outlasts the limit is killed, and the caller is not told which way it ended.
  if (!wait_for_exit(pid_, kStopWait)) kill9();
  pid_ = -1;
}

void ServerProcess::close_standard_input() {
  if (input_fd_ >= 0) ::close(input_fd_);
  input_fd_ = -1;
}

bool ServerProcess::exits_within(double seconds) {
  if (pid_ < 0) return true;
  // Converted to whole milliseconds: 0.25 becomes 250. On false the child stays tracked, so stop()
  // and kill9() still work.
  if (!wait_for_exit(pid_, std::chrono::milliseconds(static_cast<long>(seconds * 1000)))) return false;
  pid_ = -1;
  return true;
}

void ServerProcess::restart() {
  stop();
  start();
}

void ServerProcess::kill9() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

httplib::Client ServerProcess::client() const {
  httplib::Client client("127.0.0.1", port_);
  client.set_connection_timeout(5);
  client.set_read_timeout(60);  // a large import is written in one transaction
  return client;
}

nlohmann::json ServerProcess::post(const std::string& action, const nlohmann::json& body,
                                   const httplib::Headers& headers) const {
  // The HTTP status is not looked at: a refusal with a JSON body is returned like a success, and a
  // body that is not JSON throws from parse().
  auto reply = client().Post(("/api/" + action).c_str(), headers, body.dump(), "application/json");
  if (!reply) throw std::runtime_error("no reply to " + action + ": " + httplib::to_string(reply.error()));
  return nlohmann::json::parse(reply->body);
}

nlohmann::json ServerProcess::call(const std::string& action, const nlohmann::json& body) const {
  nlohmann::json reply = post(action, body);
  // A missing "success" counts as failure. A successful reply without "data" yields null.
  if (reply.value("success", false) != true) throw std::runtime_error(action + " failed: " + reply.dump());
  return reply["data"];
}

int unused_loopback_port() { return free_port(); }

int connect_loopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(port);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot connect to port " + std::to_string(port));
  }
  timeval timeout{10, 0};  // a server that never answers fails the test instead of hanging it
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return fd;
}

std::string raw_request(int port, const std::string& request) {
  int fd = connect_loopback(port);
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  char buffer[4096];
  // The loop ends when the server closes or when the receive timeout makes recv return -1, so a
  // timeout returns whatever had arrived.
  ssize_t n = 0;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return reply;
}

std::string RawReply::header(const std::string& name) const {
  // The match is case-sensitive, and the leading line break keeps it at the start of a line. The 4
  // added below covers that "\r\n" and the ": ". For the last header no further line break is
  // found, and substr cuts the huge count to the end of `head`.
  size_t at = head.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "";
  at += name.size() + 4;
  return head.substr(at, head.find("\r\n", at) - at);
}

RawReply raw_post(const ServerProcess& server, const std::string& action, const nlohmann::json& body,
                  const std::vector<std::string>& headers) {
  std::string text = body.dump();
  // Connection: close is needed because raw_request() reads until the server closes.
  // Content-Length counts bytes, not characters, as size() does.
  std::string request = "POST /api/" + action + " HTTP/1.1\r\nHost: " + server.host_and_port() +
                        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(text.size()) +
                        "\r\nConnection: close\r\n";
  for (const std::string& header : headers) request += header + "\r\n";
  std::string reply = raw_request(server.port(), request + "\r\n" + text);
  size_t split = reply.find("\r\n\r\n");
  // Without a blank line the whole reply counts as head.
  if (split == std::string::npos) return {reply, ""};
  return {reply.substr(0, split), reply.substr(split + 4)};
}

std::string decoded_utf8_filename(const std::string& disposition) {
  const std::string marker = "filename*=UTF-8''";
  size_t start = disposition.find(marker);
  if (start == std::string::npos) return "<no filename*>";
  std::string value = disposition.substr(start + marker.size());
  value = value.substr(0, value.find(';'));
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    // Two hex digits must follow the "%": "%E7%AC%AC.txt" becomes the bytes E7 AC AC and then
    // ".txt". A cut escape such as "%E" falls through to the error return, since "%" is not among
    // the plain characters allowed below.
    bool escape = c == '%' && i + 2 < value.size() && std::isxdigit(static_cast<unsigned char>(value[i + 1])) &&
                  std::isxdigit(static_cast<unsigned char>(value[i + 2]));
    if (escape) {
      out += static_cast<char>(std::stoi(value.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else if (std::isalnum(static_cast<unsigned char>(c)) ||
               std::string("!#$&+-.^_`|~").find(c) != std::string::npos) {
      out += c;
    } else {
      return "<bad character in filename*: " + value + ">";
    }
  }
  return out;
}

}  // namespace lectorin
