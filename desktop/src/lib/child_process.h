#pragma once
// Runs a child process with piped standard streams and hands its output
// lines, errors and termination over as events, read on threads of its own.
#include <gio/gio.h>
#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gobject_ptr.h"

namespace lectorin {

struct ProcessEvent {
  enum class Kind { StdoutLine, StderrLine, Error, Terminated };
  Kind kind;
  std::string text;  // the line's bytes, or the error's text
  std::optional<int> exit_code;
  std::optional<int> signal;
};

// Events from the reader threads to one consumer. Shared between threads;
// everything is guarded by `mutex_`.
class ProcessEventQueue {
 public:
  explicit ProcessEventQueue(int producers) : producers_(producers) {}
  void push(ProcessEvent event);
  // Called once by each producer when it has nothing more to say.
  void producer_done();
  // Blocks for the next event; none once every producer is done and all was taken.
  std::optional<ProcessEvent> pop();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ProcessEvent> events_;
  int producers_;
};

class ChildProcess;

struct SpawnedProcess {
  std::unique_ptr<ChildProcess> process;
  std::shared_ptr<ProcessEventQueue> events;
};

using EnvironmentAdditions = std::vector<std::pair<std::string, std::string>>;

// The handle of a running child; the only operation on it is kill.
class ChildProcess {
 public:
  // Starts `path` without arguments, in the working directory and with the
  // environment of this process plus `additions`, all three standard streams
  // on pipes. On failure gives none and sets `error` to the system's text.
  static std::optional<SpawnedProcess> spawn(const std::filesystem::path& path, const EnvironmentAdditions& additions,
                                             std::string& error);

  ~ChildProcess();  // kills a child still running: no process outlives its owner by accident
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // SIGKILL, and the standard-input pipe closed; failures are ignored and
  // the end is not waited for.
  void kill();
  pid_t pid() const { return pid_; }

 private:
  explicit ChildProcess(GObjectPtr<GSubprocess> process);

  GObjectPtr<GSubprocess> process_;
  pid_t pid_ = -1;
  bool killed_ = false;
};

}  // namespace lectorin
