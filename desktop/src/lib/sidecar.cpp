/*
 * Moves a server's events from its queue to where they are needed, and kills the server at exit. A
 * detached thread runs output_drain, which fills ServerOutput under its mutex while other threads
 * read copies or wait for the drained flag. That flag is set once, after the queue has closed.
 */
#include "sidecar.h"

#include <cstdio>
#include <thread>

namespace lectorin {

void cleanup_on_shutdown(std::optional<SidecarState>& sidecar, RunEvent event) {
  if (event != RunEvent::Exit || !sidecar) return;
  // take() leaves a null handle behind, so a second Exit finds nothing to kill.
  if (std::unique_ptr<ChildProcess> process = sidecar->take()) process->kill();
}

ErrorSink standard_error_sink() {
  return [](std::string_view line) {
    // One write per line, so lines from different threads never interleave.
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  };
}

std::string render_termination(const ProcessEvent& event) {
  auto shown = [](const std::optional<int>& value) { return value ? std::to_string(*value) : std::string("none"); };
  return "code=" + shown(event.exit_code) + " signal=" + shown(event.signal);
}

void ServerOutput::add_error_line(std::string_view line) {
  std::lock_guard lock(mutex_);
  lines_.emplace_back(line.substr(0, kLongestLine));
  // Each call adds one line, so dropping one is enough to keep the limit.
  if (lines_.size() > kKeptLines) lines_.pop_front();
}

void ServerOutput::set_ended(const ProcessEvent& end) {
  std::lock_guard lock(mutex_);
  end_ = end;
}

void ServerOutput::set_drained() {
  {
    std::lock_guard lock(mutex_);
    drained_ = true;
  }
  // Notified after the lock is released, so a woken waiter need not block on it again.
  drained_changed_.notify_all();
}

bool ServerOutput::wait_until_drained(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // The flag is tested before any waiting, so a limit of 0 simply reports it, and a spurious
  // wake-up does not end the wait.
  return drained_changed_.wait_for(lock, limit, [this] { return drained_; });
}

std::vector<std::string> ServerOutput::last_error_lines() const {
  std::lock_guard lock(mutex_);
  return {lines_.begin(), lines_.end()};
}

std::optional<ProcessEvent> ServerOutput::end() const {
  std::lock_guard lock(mutex_);
  return end_;
}

void output_drain(ProcessEventQueue& events, const ErrorSink& errors, ServerOutput& output, const EndCallback& on_end) {
  // Termination does not end the loop: lines still in the pipes may arrive after it.
  while (std::optional<ProcessEvent> event = events.pop()) {
    switch (event->kind) {
      case ProcessEvent::Kind::StdoutLine:
        break;  // the server's own console output is neither shown nor kept
      case ProcessEvent::Kind::StderrLine:
        output.add_error_line(event->text);  // kept for the writer, should it fail
        break;
      case ProcessEvent::Kind::Error:
        errors("[sidecar] " + event->text);
        break;
      case ProcessEvent::Kind::Terminated:
        errors("[sidecar] terminated: " + render_termination(*event));
        // Recorded before the callback runs, so end() already has a value for whatever on_end sets
        // off.
        output.set_ended(*event);
        if (on_end) on_end(*event);
        break;
    }
  }
  output.set_drained();
}

// The thread's lambda owns its share of the queue and the output, so both outlive the caller's
// copies for as long as the detached thread runs.
void start_output_drain(std::shared_ptr<ProcessEventQueue> events, ErrorSink errors,
                        std::shared_ptr<ServerOutput> output, EndCallback on_end) {
  // Off the main thread, which blocks in the readiness probe meanwhile.
  std::thread([events = std::move(events), errors = std::move(errors), output = std::move(output),
               on_end = std::move(on_end)] {
    output_drain(*events, errors, *output, on_end);
  }).detach();
}

}  // namespace lectorin
