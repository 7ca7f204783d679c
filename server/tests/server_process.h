#pragma once
// Runs the real lectorin-server for a test: its own temporary home, config
// and data folders, a free loopback port, and calls over HTTP.
#include <httplib.h>
#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace lectorin {

class ServerProcess {
 public:
  enum class Start { Now, Later };
  // Starts the server (unless `Later`: call start() when the folders are
  // ready) and waits until it answers. `web_root` is passed as
  // LECTORIN_WEB_ROOT when given.
  explicit ServerProcess(std::filesystem::path web_root = {}, Start when = Start::Now);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  void start();
  // The port of the next start(); a free one is chosen when unset.
  void use_port(int port) { wanted_port_ = port; }
  void stop();  // SIGTERM, then waits for the exit
  void restart();
  void kill9();  // SIGKILL, as a crash or a power cut would end it
  // Before start(): one more environment variable for the server.
  void add_environment(const std::string& name, const std::string& value) { extra_env_.push_back(name + "=" + value); }
  // Before start(): the server's standard input is a pipe the test holds, as
  // the desktop shell holds it (otherwise it is /dev/null).
  void hold_standard_input() { hold_input_ = true; }
  // Lets go of that pipe, as a parent does when it dies.
  void close_standard_input();
  // Whether the server ended by itself within `seconds` (reaped if so).
  bool exits_within(double seconds);
  pid_t pid() const { return pid_; }

  int port() const { return port_; }
  std::string host_and_port() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& root() const { return temp_.path(); }
  std::filesystem::path config_dir() const { return root() / "config"; }
  std::filesystem::path data_dir() const { return root() / "data" / "lectorin"; }
  std::filesystem::path database_file() const { return data_dir() / "lectorin.db"; }
  // Everything the server wrote to standard output and error so far.
  std::string log() const;

  httplib::Client client() const;
  // POSTs a call and returns the parsed reply; throws when there is none.
  nlohmann::json post(const std::string& action, const nlohmann::json& body = nlohmann::json::object(),
                      const httplib::Headers& headers = {}) const;
  // The `data` of a call that must succeed; throws with the reply otherwise.
  nlohmann::json call(const std::string& action, const nlohmann::json& body = nlohmann::json::object()) const;

 private:
  void wait_until_ready();

  TempDir temp_;
  std::filesystem::path web_root_;
  int port_ = 0;
  int wanted_port_ = 0;
  pid_t pid_ = -1;
  std::vector<std::string> extra_env_;
  bool hold_input_ = false;
  int input_fd_ = -1;  // our end of the server's standard input, when held
};

// A loopback port nobody listens on right now.
int unused_loopback_port();

// A socket connected to the loopback port, with a receive timeout.
int connect_loopback(int port);

// Sends `request` as it is on a plain socket and returns everything the
// server writes back until it closes. For paths a client would normalise.
std::string raw_request(int port, const std::string& request);

// A reply read off the socket: httplib's client percent-decodes header
// values, which would hide their encoding.
struct RawReply {
  std::string head, body;
  std::string header(const std::string& name) const;
};

// POSTs a call on a plain socket; `headers` are extra "Name: value" lines.
RawReply raw_post(const ServerProcess& server, const std::string& action, const nlohmann::json& body,
                  const std::vector<std::string>& headers = {});

// The value of filename*=UTF-8''… decoded, after checking that it holds only
// RFC 5987 attr-chars and %HH escapes.
std::string decoded_utf8_filename(const std::string& disposition);

}  // namespace lectorin
