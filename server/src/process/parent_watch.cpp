/*
 * Notices the parent's end in two ways: the kernel sends `signal` to this process, and a detached
 * thread drains standard input until it closes, then runs the callback.
 */
#include "process/parent_watch.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace lectorin {
namespace {

// Reads standard input to its end; what arrives is ignored.
void wait_for_end_of_input() {
  char buffer[256];
  for (;;) {
    ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // An interrupted read is retried, or it would pass for the end of input; other errors do count
    // as the end.
    if (got > 0 || (got < 0 && errno == EINTR)) continue;
    return;
  }
}

}  // namespace

bool standard_input_is_a_channel() {
  struct stat input {};
  if (::fstat(STDIN_FILENO, &input) != 0) return false;
  return S_ISFIFO(input.st_mode) || S_ISSOCK(input.st_mode);
}

void watch_parent(int signal, const std::function<void()>& parent_gone) {
  ::prctl(PR_SET_PDEATHSIG, signal);
  if (!standard_input_is_a_channel()) return;
  // The callback is captured by copy because the thread outlives this call.
  std::thread([parent_gone] {
    wait_for_end_of_input();
    parent_gone();
  }).detach();
}

}  // namespace lectorin
