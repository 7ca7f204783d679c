#pragma once
// Starting the local server: the steps of start-up between the port and the
// window, and again when the server ends while the window is open.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "fatal_error.h"
#include "readiness.h"
#include "sidecar.h"

namespace lectorin {

struct ServerLaunchOptions {
  int readiness_attempts = kReadinessAttempts;
  ErrorSink drain_errors = standard_error_sink();
  EndCallback on_end;  // on the drain's thread, when this server ends
};

struct SpawnedServer {
  pid_t pid = -1;
  std::shared_ptr<ServerOutput> output;
};

// Resolves the web root, spawns lectorin-server from `executable_dir` on
// `port` with PORT, HOST and LECTORIN_WEB_ROOT, registers it in `sidecar`
// (or hands `sidecar` the new handle after a restart) and starts the output
// drain. Gives the FatalError of the first step that failed.
Result<SpawnedServer> spawn_local_server(const Result<std::filesystem::path>& executable_dir,
                                         std::optional<SidecarState>& sidecar, std::uint16_t port,
                                         const ServerLaunchOptions& options = {});

// Waits until the server answers. A server that ends first fails at once,
// not after the whole wait; either failure names what the server last wrote
// on its standard error.
Status wait_for_server(std::uint16_t port, const ServerOutput& output, int attempts = kReadinessAttempts);

// The message of a server that never became ready.
std::string server_failure_message(std::uint16_t port, const ServerOutput& output);

// spawn_local_server, then wait_for_server.
Result<SpawnedServer> launch_local_server(const Result<std::filesystem::path>& executable_dir,
                                          std::optional<SidecarState>& sidecar, std::uint16_t port,
                                          const ServerLaunchOptions& options = {});

}  // namespace lectorin
