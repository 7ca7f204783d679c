#pragma once
// What the shell keeps between runs so the writer's unsaved text survives a
// restart: the page's local storage (where unsaved drafts wait) and the port
// its origin carries. Local storage belongs to an origin, and the origin
// includes the port, so a new port every run would strand that text.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "environment.h"

namespace lectorin {

// $XDG_STATE_HOME/lectorin, else $HOME/.local/state/lectorin; nothing when
// neither is set to an absolute path.
std::optional<std::filesystem::path> shell_state_dir(const EnvironmentLookup& environment);

// The port of the previous run, or nothing when absent or unreadable.
std::optional<std::uint16_t> remembered_port(const std::filesystem::path& state_dir);

// Best effort: a failure only costs the next run its preferred port.
void remember_port(const std::filesystem::path& state_dir, std::uint16_t port);

}  // namespace lectorin
