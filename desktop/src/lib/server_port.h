#pragma once
// Which port this run's server takes. The page's origin carries the port,
// and the page keeps unsaved text in its origin's local storage, so every run
// of one user takes the same port: the text typed before a crash is found
// again only there.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "fatal_error.h"
#include "sidecar.h"

namespace lectorin {

// Without a state folder: any free port. With one: the remembered port,
// taken back from a stale server of ours when one still holds it; on a first
// run, the first free of the home candidates, which is then remembered. When
// a stranger holds the remembered port, any free port serves this run only,
// and the next run tries the remembered one again, where the page's storage
// is. Each such decision is written to `log`.
Result<std::uint16_t> choose_server_port(const std::optional<std::filesystem::path>& state_dir, const ErrorSink& log);

}  // namespace lectorin
