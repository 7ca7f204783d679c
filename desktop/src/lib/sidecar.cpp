#include "sidecar.h"

#include <cstdio>
#include <thread>

namespace lectorin {

void cleanup_on_shutdown(std::optional<SidecarState>& sidecar, RunEvent event) {
  if (event != RunEvent::Exit || !sidecar) return;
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

void output_drain(ProcessEventQueue& events, const ErrorSink& errors) {
  while (std::optional<ProcessEvent> event = events.pop()) {
    switch (event->kind) {
      case ProcessEvent::Kind::StdoutLine:
      case ProcessEvent::Kind::StderrLine:
        break;  // the server's own console output is neither shown nor kept
      case ProcessEvent::Kind::Error:
        errors("[sidecar] " + event->text);
        break;
      case ProcessEvent::Kind::Terminated:
        errors("[sidecar] terminated: " + render_termination(*event));
        break;
    }
  }
}

void start_output_drain(std::shared_ptr<ProcessEventQueue> events, ErrorSink errors) {
  // Off the main thread, which blocks in the readiness probe meanwhile.
  std::thread([events = std::move(events), errors = std::move(errors)] { output_drain(*events, errors); }).detach();
}

}  // namespace lectorin
