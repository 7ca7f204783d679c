#pragma once
// What the shell keeps between runs so the writer's unsaved text survives a
// restart or a crash: the page's local storage (where unsaved drafts wait),
// the port its origin carries, and the server it started. Local storage
// belongs to an origin, and the origin includes the port, so every run of
// one user must come back to the same port.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "environment.h"

namespace lectorin {

// $XDG_STATE_HOME/lectorin, else $HOME/.local/state/lectorin; nothing when
// neither is set to an absolute path.
std::optional<std::filesystem::path> shell_state_dir(const EnvironmentLookup& environment);

// Creates the state folder as 0700 and makes what an older run left in it
// private: folders 0700, files 0600. Best effort: a failure only costs
// the next run what could not be kept.
void prepare_state_dir(const std::filesystem::path& state_dir);

// The port of the previous run, or nothing when absent or unreadable.
std::optional<std::uint16_t> remembered_port(const std::filesystem::path& state_dir);

// Best effort: a failure only costs the next run its port.
void remember_port(const std::filesystem::path& state_dir, std::uint16_t port);

// The ports a first run tries, in order: a few spread over 20000-29999,
// derived from the state folder's path. They lie below the system's range of
// ports for outgoing connections, so no passing connection takes them, and
// two users (or two test homes) on one machine start from different ones.
std::vector<std::uint16_t> home_port_candidates(const std::filesystem::path& state_dir);

// The server a run started, so the next run can tell a stale server of its
// own from a stranger holding the port.
void remember_server(const std::filesystem::path& state_dir, pid_t pid);
std::optional<pid_t> remembered_server(const std::filesystem::path& state_dir);

}  // namespace lectorin
