#include "server_launch.h"

#include <glib.h>

#include "gobject_ptr.h"
#include "install_paths.h"
#include "port.h"

namespace lectorin {

Result<std::uint16_t> launch_local_server(const Result<std::filesystem::path>& executable_dir,
                                          std::optional<SidecarState>& sidecar, const ServerLaunchOptions& options) {
  Result<std::uint16_t> port = choose_port(options.preferred_port);
  if (!port) return port.error();

  // The web root and the server are both found from our own executable's folder.
  if (!executable_dir) {
    return FatalError{"未找到内置服务组件 lectorin-server：" + executable_dir.error().message +
                      "\n请先执行 desktop/build-desktop 重新打包。"};
  }
  std::filesystem::path root = web_root(executable_dir.value());
  std::filesystem::path server = server_executable(executable_dir.value());

  EnvironmentAdditions environment{
      {"PORT", std::to_string(port.value())},
      {"HOST", "127.0.0.1"},
      {"LECTORIN_WEB_ROOT", GCharPtr(g_utf8_make_valid(root.c_str(), -1)).get()},
  };
  std::string spawn_error;
  std::optional<SpawnedProcess> spawned = ChildProcess::spawn(server, environment, spawn_error);
  if (!spawned) return FatalError{"启动内置服务组件失败：" + spawn_error};

  sidecar.emplace(std::move(spawned->process));
  start_output_drain(std::move(spawned->events), options.drain_errors);

  if (Status not_ready = wait_ready(port.value(), options.readiness_attempts)) return *not_ready;
  return port;
}

}  // namespace lectorin
