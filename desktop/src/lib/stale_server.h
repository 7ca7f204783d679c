#pragma once
// A lectorin-server of ours still holding the shell's port after the shell
// that started it died: an older version that did not end with its shell,
// or one that did not hear of the death yet. The next run takes the port
// back from it rather than move the page to another origin.
#include <sys/types.h>

#include <chrono>
#include <cstdint>

namespace lectorin {

// True when `pid` runs an executable named lectorin-server and holds the
// listening socket of 127.0.0.1:`port`. Only processes of this user can be
// looked into, so a stranger's server never counts.
bool is_server_listening_on(pid_t pid, std::uint16_t port);

// Asks the process to stop (SIGTERM), and kills it (SIGKILL) when it is
// still there after `grace`; true once it has ended.
bool end_process(pid_t pid, std::chrono::milliseconds grace);

}  // namespace lectorin
