#pragma once
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "ai/ai_gateway.h"
#include "api/messages.h"
#include "http/static_files.h"
#include "settings/settings_store.h"
#include "storage/data_service.h"

namespace lectorin {

inline constexpr size_t kMaxBodyBytes = 32u * 1024 * 1024;
inline constexpr size_t kMaxJsonDepth = 64;
// The route of every call; its one group is the action name.
inline constexpr const char* kApiRoute = R"(/api/([A-Za-z0-9_.]+))";

// The HTTP face of the server: the request guard, the front-end files, the
// JSON call interface and the export download.
class ApiServer {
 public:
  ApiServer(DataService& data, SettingsStore& settings, AiGateway& ai, std::filesystem::path web_root);

  // Binds to host:port (port 0 picks a free one); returns the port or -1.
  int bind(const std::string& host, int port);
  // Serves until stop(); returns false when listening failed.
  bool listen();
  // Stops listening; waits for the listening loop to have begun, since a stop
  // before it would be lost.
  void stop();

  // What a POST /api/<action> goes through once cpp-httplib has read it and
  // matched kApiRoute into request.matches: the guard, then the action. The
  // fuzz target and its regression test drive the call path here, socket-free.
  void answer_api_post(const httplib::Request& request, httplib::Response& response);

 private:
  void install_routes();
  httplib::Server::HandlerResponse guard(const httplib::Request& request, httplib::Response& response);
  void handle_action(const httplib::Request& request, httplib::Response& response);
  void handle_export(const nlohmann::json& body, Language language, httplib::Response& response);
  void handle_chat(const nlohmann::json& body, Language language, httplib::Response& response);

  DataService& data_;
  SettingsStore& settings_;
  AiGateway& ai_;
  StaticFiles static_files_;
  httplib::Server server_;
  std::atomic<int> port_{0};
  socket_t listening_socket_ = INVALID_SOCKET;  // set while binding, before any thread serves
  std::atomic<bool> listening_{false};
};

// Content-Disposition for a download named `title` + `extension` (".md"…):
// an ASCII fallback and the exact name as filename*=UTF-8''… with percent
// escapes.
std::string download_disposition(const std::string& title, const std::string& extension);

}  // namespace lectorin
