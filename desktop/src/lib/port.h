#pragma once
// Choosing the local server's port.
#include <cstdint>
#include <optional>

#include "fatal_error.h"

namespace lectorin {

// Binds 127.0.0.1:0 so the system picks a free port, reads it, and releases
// it at once so the server can listen there. A `preferred` port (the previous
// run's) is taken instead when it is free, so the page keeps its origin.
Result<std::uint16_t> choose_port(std::optional<std::uint16_t> preferred = std::nullopt);

// Whether the server could listen on the port now.
bool port_is_free(std::uint16_t port);

// Whether the port is free, or becomes free within half a second (a server
// of ours on its way out).
bool wait_until_free(std::uint16_t port);

}  // namespace lectorin
