#include "shell_state.h"

#include <charconv>
#include <fstream>
#include <string>
#include <system_error>

namespace lectorin {
namespace {

constexpr const char* kPortFile = "port";

std::optional<std::filesystem::path> absolute_variable(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment(name);
  if (!value || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> shell_state_dir(const EnvironmentLookup& environment) {
  if (auto state = absolute_variable(environment, "XDG_STATE_HOME")) return *state / "lectorin";
  if (auto home = absolute_variable(environment, "HOME")) return *home / ".local" / "state" / "lectorin";
  return std::nullopt;
}

std::optional<std::uint16_t> remembered_port(const std::filesystem::path& state_dir) {
  std::ifstream file(state_dir / kPortFile);
  std::string text;
  if (!std::getline(file, text)) return std::nullopt;
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

void remember_port(const std::filesystem::path& state_dir, std::uint16_t port) {
  std::error_code error;
  std::filesystem::create_directories(state_dir, error);
  if (error) return;
  // Written aside and renamed, so a crash never leaves half a number.
  std::filesystem::path partial = state_dir / (std::string(kPortFile) + ".partial");
  {
    std::ofstream file(partial, std::ios::trunc);
    file << port << '\n';
    if (!file.flush()) return;
  }
  std::filesystem::rename(partial, state_dir / kPortFile, error);
}

}  // namespace lectorin
