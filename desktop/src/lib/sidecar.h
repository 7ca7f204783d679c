#pragma once
// The running local server: who owns it, what becomes of its output, and
// how it is stopped when the event loop ends.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "child_process.h"

namespace lectorin {

// The shell's only record of the running server. Registered once right
// after the spawn; only cleanup_on_shutdown takes the lock.
class SidecarState {
 public:
  explicit SidecarState(std::unique_ptr<ChildProcess> process) : process_(std::move(process)) {}
  // Takes the handle out, leaving none.
  std::unique_ptr<ChildProcess> take() {
    std::lock_guard lock(mutex_);
    return std::move(process_);
  }

 private:
  std::mutex mutex_;  // guards process_
  std::unique_ptr<ChildProcess> process_;
};

// The events of the application's run, in order; `Exit` is the last one,
// delivered when the loop is leaving.
enum class RunEvent { Ready, ExitRequested, Exit };

// On `Exit`, kills the server when one was spawned; every other event, and
// every later call, does nothing.
void cleanup_on_shutdown(std::optional<SidecarState>& sidecar, RunEvent event);

// Where the drain writes its lines (standard error in the shell).
using ErrorSink = std::function<void(std::string_view line)>;
ErrorSink standard_error_sink();

// "code=<n|none> signal=<n|none>"
std::string render_termination(const ProcessEvent& event);

// Consumes the server's events until the queue closes: output lines are
// dropped; errors and the termination become "[sidecar] " lines.
void output_drain(ProcessEventQueue& events, const ErrorSink& errors);

// Runs output_drain on a worker thread of its own; no handle is kept.
void start_output_drain(std::shared_ptr<ProcessEventQueue> events, ErrorSink errors);

}  // namespace lectorin
