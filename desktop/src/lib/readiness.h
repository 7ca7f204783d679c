#pragma once
// Waiting until the local server answers its readiness probe.
#include <cstdint>
#include <functional>
#include <string>

#include "fatal_error.h"

namespace lectorin {

// 15 seconds of attempts: the server usually answers within a few of them,
// and each one saved is time the writer waits for the window.
inline constexpr int kReadinessAttempts = 750;

// One attempt: connect to 127.0.0.1:port, send the probe, read once; ready
// when the reply begins with "HTTP/1.1 200".
bool probe_ready(std::uint16_t port);

// Up to `attempts` probes 20 ms apart; blocks the calling thread. Stops
// early, as not ready, once `ended` says the server is gone.
Status wait_ready(std::uint16_t port, int attempts = kReadinessAttempts, const std::function<bool()>& ended = {});

// The message of the FatalError after the last failed attempt.
std::string not_ready_message(std::uint16_t port);

}  // namespace lectorin
