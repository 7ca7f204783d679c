/*
 * Builds a ServerConfig from environment values, treating an unset variable and an empty one
 * alike. The port is checked first, then the config folder, then the data folder; the first
 * unusable value ends the read with a message in `error` and no config. Values come only through
 * the passed lookup, so a plain map can stand in for the process environment.
 */
#include "server_config.h"

#include <charconv>

namespace lectorin {
namespace {

std::string value_of(const EnvLookup& lookup, const char* name) {
  const char* value = lookup(name);
  return value ? value : "";
}

}  // namespace

std::optional<ServerConfig> read_server_config(EnvLookup lookup, std::string& error) {
  ServerConfig config;
  std::string port = value_of(lookup, "PORT");
  if (!port.empty()) {
    int parsed = 0;
    auto [end, status] = std::from_chars(port.data(), port.data() + port.size(), parsed);
    // from_chars stops at the first character that can't belong to the number, so "80x" parses as
    // 80 and only the comparison with the end of the text refuses it.
    if (status != std::errc() || end != port.data() + port.size() || parsed < 1 || parsed > 65535) {
      error = "PORT must be a number from 1 to 65535, got \"" + port + "\"";
      return std::nullopt;
    }
    config.port = parsed;
  }
  std::string host = value_of(lookup, "HOST");
  if (!host.empty()) config.host = host;
  config.web_root = value_of(lookup, "LECTORIN_WEB_ROOT");

  std::filesystem::path home = value_of(lookup, "HOME");
  std::string config_home = value_of(lookup, "XDG_CONFIG_HOME");
  std::string data_home = value_of(lookup, "XDG_DATA_HOME");
  std::string config_override = value_of(lookup, "LECTORIN_CONFIG_DIR");
  if (config_override.empty() && config_home.empty() && home.empty()) {
    error = "neither HOME nor XDG_CONFIG_HOME is set";
    return std::nullopt;
  }
  // The override is used exactly as given; the other two get a subfolder, so XDG_CONFIG_HOME=/c
  // gives /c/lectorin.
  config.config_dir = !config_override.empty() ? std::filesystem::path(config_override)
                      : !config_home.empty()   ? std::filesystem::path(config_home) / "lectorin"
                                               : home / ".config" / "lectorin";
  // LECTORIN_CONFIG_DIR may have satisfied the check above without HOME, but the data folder still
  // needs one of these two.
  if (data_home.empty() && home.empty()) {
    error = "neither HOME nor XDG_DATA_HOME is set";
    return std::nullopt;
  }
  config.default_data_dir =
      !data_home.empty() ? std::filesystem::path(data_home) / "lectorin" : home / ".local" / "share" / "lectorin";
  return config;
}

}  // namespace lectorin
