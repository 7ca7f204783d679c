/*
 * Picks this run's port so that it stays the same from run to run where possible. A remembered
 * port comes first and is reclaimed if a server from an earlier run still holds it; the home
 * candidates are tried only when nothing is remembered.
 */
#include "server_port.h"

#include "port.h"
#include "shell_state.h"
#include "stale_server.h"

namespace lectorin {
namespace {

constexpr auto kStopGrace = std::chrono::seconds(2);

// The port when it is free or its holder is our own stale server, ended now.
bool take_back(const std::filesystem::path& state_dir, std::uint16_t port, const ErrorSink& log) {
  if (wait_until_free(port)) return true;
  std::optional<pid_t> stale = remembered_server(state_dir);
  // A remembered pid may by now belong to another process, so it must also prove to be a server
  // listening on this very port before it is ended.
  if (!stale || !is_server_listening_on(*stale, port)) return false;
  log("[lectorin] port " + std::to_string(port) + " is still held by our previous server (pid " +
      std::to_string(*stale) + "); ending it");
  // The end of the process is not enough: the port must also be seen free.
  return end_process(*stale, kStopGrace) && wait_until_free(port);
}

}  // namespace

Result<std::uint16_t> choose_server_port(const std::optional<std::filesystem::path>& state_dir, const ErrorSink& log) {
  if (!state_dir) return choose_port();
  if (std::optional<std::uint16_t> remembered = remembered_port(*state_dir)) {
    if (take_back(*state_dir, *remembered, log)) return *remembered;
    Result<std::uint16_t> fallback = choose_port();
    if (fallback) {
      log("[lectorin] port " + std::to_string(*remembered) + " is taken by another program; this run uses port " +
          std::to_string(fallback.value()) + ", and text left unsaved before waits for the next run on " +
          std::to_string(*remembered));
    }
    return fallback;
  }
  for (std::uint16_t candidate : home_port_candidates(*state_dir)) {
    if (!port_is_free(candidate)) continue;
    remember_port(*state_dir, candidate);
    return candidate;
  }
  Result<std::uint16_t> any = choose_port();
  if (any) remember_port(*state_dir, any.value());
  return any;
}

}  // namespace lectorin
