#pragma once
// Starting the local server: the steps of start-up between the menu and
// the window.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "fatal_error.h"
#include "readiness.h"
#include "sidecar.h"

namespace lectorin {

struct ServerLaunchOptions {
  int readiness_attempts = kReadinessAttempts;
  std::optional<std::uint16_t> preferred_port;  // the previous run's, when free
  ErrorSink drain_errors = standard_error_sink();
};

// Chooses the port, resolves the web root, spawns lectorin-server from
// `executable_dir` with PORT, HOST and LECTORIN_WEB_ROOT, registers
// `sidecar`, starts the output drain and waits until the server answers.
// Gives the port, or the FatalError of the first step that failed.
Result<std::uint16_t> launch_local_server(const Result<std::filesystem::path>& executable_dir,
                                          std::optional<SidecarState>& sidecar,
                                          const ServerLaunchOptions& options = {});

}  // namespace lectorin
