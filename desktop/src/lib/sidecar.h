#pragma once
// The running local server: who owns it, what becomes of its output, and
// how it is stopped when the event loop ends.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"

namespace lectorin {

// The shell's only record of the running server. Registered right after the
// first spawn and given the new handle after a restart; cleanup_on_shutdown
// takes the handle out at exit.
class SidecarState {
 public:
  explicit SidecarState(std::unique_ptr<ChildProcess> process) : process_(std::move(process)) {}
  // Takes the handle out, leaving none.
  std::unique_ptr<ChildProcess> take() {
    std::lock_guard lock(mutex_);
    return std::move(process_);
  }
  // The server started again in place of one that ended.
  void replace(std::unique_ptr<ChildProcess> process) {
    std::lock_guard lock(mutex_);
    process_ = std::move(process);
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

// What one spawned server last wrote on its standard error, and how it ended:
// shown to the writer when it fails. Written by the drain's thread, read by
// the main thread; everything is guarded by `mutex_`.
class ServerOutput {
 public:
  static constexpr std::size_t kKeptLines = 20;
  static constexpr std::size_t kLongestLine = 1000;  // bytes; a runaway line is cut

  void add_error_line(std::string_view line);
  void set_ended(const ProcessEvent& end);
  // Every pipe of the server has closed: no line is still on its way.
  void set_drained();

  std::vector<std::string> last_error_lines() const;
  std::optional<ProcessEvent> end() const;
  // Waits up to `limit` for the last lines of a server that ended to arrive
  // (its pipes are read apart from its end); true when they all did.
  bool wait_until_drained(std::chrono::milliseconds limit) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable drained_changed_;
  std::deque<std::string> lines_;
  std::optional<ProcessEvent> end_;
  bool drained_ = false;
};

// Called on the drain's thread once the server has ended.
using EndCallback = std::function<void(const ProcessEvent& end)>;

// Consumes the server's events until the queue closes: standard output is
// dropped; standard-error lines are kept in `output` and never shown; errors
// and the termination become "[sidecar] " lines, and the termination is also
// recorded and handed to `on_end`.
void output_drain(ProcessEventQueue& events, const ErrorSink& errors, ServerOutput& output,
                  const EndCallback& on_end = {});

// Runs output_drain on a worker thread of its own; no handle is kept.
void start_output_drain(std::shared_ptr<ProcessEventQueue> events, ErrorSink errors,
                        std::shared_ptr<ServerOutput> output, EndCallback on_end);

}  // namespace lectorin
