#pragma once
// Choosing the local server's port.
#include <cstdint>

#include "fatal_error.h"

namespace lectorin {

// Binds 127.0.0.1:0 so the system picks a free port, reads it, and releases
// it at once so the server can listen there.
Result<std::uint16_t> choose_port();

}  // namespace lectorin
