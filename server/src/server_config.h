#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace lectorin {

// What the server takes from its environment.
struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: pick a free port
  std::filesystem::path web_root;
  std::filesystem::path config_dir;
  std::filesystem::path default_data_dir;
};

// Reads PORT, HOST, LECTORIN_WEB_ROOT, LECTORIN_CONFIG_DIR, XDG_CONFIG_HOME,
// XDG_DATA_HOME and HOME through `lookup`. Returns nothing and fills `error`
// when a value is unusable.
using EnvLookup = std::function<const char*(const char*)>;
std::optional<ServerConfig> read_server_config(EnvLookup lookup, std::string& error);

}  // namespace lectorin
