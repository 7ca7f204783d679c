/*
 * Spawns a child through GLib and turns its life into a queue of events. Two threads split stdout
 * and stderr into lines and a third waits for the end; all three push into one shared
 * ProcessEventQueue that the caller pops. The threads run independently, so Terminated may arrive
 * before the last output lines, and only an empty pop means that nothing more will come.
 */
#include "child_process.h"

#include <cstdlib>
#include <thread>

namespace lectorin {
namespace {

// Splits a pipe into lines until it closes; runs on a thread of its own.
void read_lines(GObjectPtr<GInputStream> stream, ProcessEvent::Kind kind, std::shared_ptr<ProcessEventQueue> events) {
  // Holds the bytes after the last line break between reads: if "a\nb" arrives, "a" is pushed and
  // "b" waits for the next chunk.
  std::string pending;
  char buffer[4096];
  for (;;) {
    GErrorOut error;
    gssize got = g_input_stream_read(stream.get(), buffer, sizeof buffer, nullptr, error.out());
    if (got < 0) {
      events->push({ProcessEvent::Kind::Error, error.message(), std::nullopt, std::nullopt});
      break;
    }
    if (got == 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      events->push({kind, pending.substr(0, end), std::nullopt, std::nullopt});
    }
  }
  // A last line without a line break is still delivered, also after a read error.
  if (!pending.empty()) events->push({kind, pending, std::nullopt, std::nullopt});
  events->producer_done();
}

// Waits for the child's end; runs on a thread of its own.
void wait_for_end(GObjectPtr<GSubprocess> process, std::shared_ptr<ProcessEventQueue> events) {
  GErrorOut error;
  if (!g_subprocess_wait(process.get(), nullptr, error.out())) {
    events->push({ProcessEvent::Kind::Error, error.message(), std::nullopt, std::nullopt});
  } else {
    ProcessEvent ended{ProcessEvent::Kind::Terminated, {}, std::nullopt, std::nullopt};
    // GLib allows the exit status to be asked for only after a normal exit, and the signal only
    // after a death by signal. So "exit 3" gives exit_code 3 and no signal, and SIGKILL the
    // reverse.
    if (g_subprocess_get_if_exited(process.get())) ended.exit_code = g_subprocess_get_exit_status(process.get());
    if (g_subprocess_get_if_signaled(process.get())) ended.signal = g_subprocess_get_term_sig(process.get());
    events->push(std::move(ended));
  }
  events->producer_done();
}

}  // namespace

void ProcessEventQueue::push(ProcessEvent event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  changed_.notify_all();
}

void ProcessEventQueue::producer_done() {
  {
    std::lock_guard lock(mutex_);
    --producers_;
  }
  // A consumer blocked on an empty queue must wake when the last producer leaves, or it would wait
  // forever.
  changed_.notify_all();
}

std::optional<ProcessEvent> ProcessEventQueue::pop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !events_.empty() || producers_ <= 0; });
  // Empty here means the producers are done; events still queued at that point are handed out
  // first.
  if (events_.empty()) return std::nullopt;
  ProcessEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

std::optional<SpawnedProcess> ChildProcess::spawn(const std::filesystem::path& path,
                                                  const EnvironmentAdditions& additions, std::string& error) {
  GObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE)));
  // TRUE overwrites, so an addition wins over an inherited variable of the same name.
  for (const auto& [name, value] : additions)
    g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);

  const char* argv[] = {path.c_str(), nullptr};
  GErrorOut spawn_error;
  GObjectPtr<GSubprocess> process(g_subprocess_launcher_spawnv(launcher.get(), argv, spawn_error.out()));
  if (!process) {
    error = spawn_error.message();
    return std::nullopt;
  }

  // The count must equal the threads started below: a higher one would leave pop blocked at the
  // end, a lower one could end it early.
  auto events = std::make_shared<ProcessEventQueue>(3);
  // Detached: each thread owns what it reads and ends when its pipe or the child ends.
  std::thread(read_lines, ref_object(g_subprocess_get_stdout_pipe(process.get())), ProcessEvent::Kind::StdoutLine,
              events)
      .detach();
  std::thread(read_lines, ref_object(g_subprocess_get_stderr_pipe(process.get())), ProcessEvent::Kind::StderrLine,
              events)
      .detach();
  std::thread(wait_for_end, ref_object(process.get()), events).detach();

  return SpawnedProcess{std::unique_ptr<ChildProcess>(new ChildProcess(std::move(process))), std::move(events)};
}

ChildProcess::ChildProcess(GObjectPtr<GSubprocess> process) : process_(std::move(process)) {
  // GLib gives no identifier once the child has ended, so the pid is stored now; -1 means it was
  // already gone.
  const char* identifier = g_subprocess_get_identifier(process_.get());
  pid_ = identifier ? static_cast<pid_t>(std::atoi(identifier)) : -1;
}

ChildProcess::~ChildProcess() { kill(); }

void ChildProcess::kill() {
  // Makes an explicit kill followed by the destructor act only once.
  if (killed_) return;
  killed_ = true;
  g_subprocess_force_exit(process_.get());
  // The child may watch its standard input; it closes with the kill, as the contract says.
  g_output_stream_close(g_subprocess_get_stdin_pipe(process_.get()), nullptr, nullptr);
}

}  // namespace lectorin
