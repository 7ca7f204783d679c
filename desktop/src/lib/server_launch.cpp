/*
 * Spawns the local server, hands its process handle to the shell and waits until it answers on its
 * port. spawn_local_server returns once the process exists and its drain has begun;
 * wait_for_server then blocks the caller, and launch_local_server runs the two in turn. Both steps
 * share one ServerOutput, from which the wait learns that the server ended and what it last wrote.
 */
#include "server_launch.h"

#include <glib.h>

#include "gobject_ptr.h"
#include "install_paths.h"

namespace lectorin {
namespace {

// Long enough for the last lines of a server that just ended to be read.
constexpr auto kLastLinesWait = std::chrono::seconds(1);

}  // namespace

Result<SpawnedServer> spawn_local_server(const Result<std::filesystem::path>& executable_dir,
                                         std::optional<SidecarState>& sidecar, std::uint16_t port,
                                         const ServerLaunchOptions& options) {
  // The web root and the server are both found from our own executable's folder.
  if (!executable_dir) {
    return FatalError{"未找到内置服务组件 lectorin-server：" + executable_dir.error().message +
                      "\n请先执行 desktop/build-desktop 重新打包。"};
  }
  std::filesystem::path root = web_root(executable_dir.value());
  std::filesystem::path server = server_executable(executable_dir.value());

  EnvironmentAdditions environment{
      {"PORT", std::to_string(port)},
      {"HOST", "127.0.0.1"},
      {"LECTORIN_WEB_ROOT", GCharPtr(g_utf8_make_valid(root.c_str(), -1)).get()},
  };
  std::string spawn_error;
  std::optional<SpawnedProcess> spawned = ChildProcess::spawn(server, environment, spawn_error);
  if (!spawned) return FatalError{"启动内置服务组件失败：" + spawn_error};

  // The pid is read first, because the handle is moved into `sidecar` just below.
  SpawnedServer started{spawned->process->pid(), std::make_shared<ServerOutput>()};
  if (sidecar) {
    sidecar->replace(std::move(spawned->process));
  } else {
    sidecar.emplace(std::move(spawned->process));
  }
  // Started last: from here on a server that ends at once can trigger on_end, and by then
  // `sidecar` already holds its handle.
  start_output_drain(std::move(spawned->events), options.drain_errors, started.output, options.on_end);
  return started;
}

std::string server_failure_message(std::uint16_t port, const ServerOutput& output) {
  std::optional<ProcessEvent> end = output.end();
  std::string message =
      end ? "内置服务组件启动后即退出（" + render_termination(*end) + "）。" : not_ready_message(port);
  // The end can be known before the last error lines have been read, so they get up to a second to
  // arrive. A server still running is not waited for; its lines are taken as they stand.
  if (end) output.wait_until_drained(kLastLinesWait);
  std::vector<std::string> lines = output.last_error_lines();
  if (lines.empty()) return message;
  message += "\n内置服务组件最后的输出：";
  for (const std::string& line : lines) message += "\n" + line;
  return message;
}

Status wait_for_server(std::uint16_t port, const ServerOutput& output, int attempts) {
  // The lambda cuts the wait short once the server has ended. An empty result means it answered;
  // an error is replaced by the fuller message below.
  if (!wait_ready(port, attempts, [&output] { return output.end().has_value(); })) return std::nullopt;
  return FatalError{server_failure_message(port, output)};
}

Result<SpawnedServer> launch_local_server(const Result<std::filesystem::path>& executable_dir,
                                          std::optional<SidecarState>& sidecar, std::uint16_t port,
                                          const ServerLaunchOptions& options) {
  Result<SpawnedServer> spawned = spawn_local_server(executable_dir, sidecar, port, options);
  if (!spawned) return spawned;
  // After this failure the process stays registered in `sidecar`, so ending it is left to the
  // caller.
  if (Status not_ready = wait_for_server(port, *spawned.value().output, options.readiness_attempts)) {
    return *not_ready;
  }
  return spawned;
}

}  // namespace lectorin
