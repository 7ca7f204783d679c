#pragma once
// How often something that failed may be started again before the shell
// stops and tells the writer instead: a loop of restarts would only hide a
// fault that keeps coming back.
#include <chrono>
#include <deque>

namespace lectorin {

class RestartBudget {
 public:
  using Clock = std::chrono::steady_clock;

  // A restart is allowed while fewer than `failures` failures, this one
  // included, fell within `window`.
  RestartBudget(int failures, std::chrono::seconds window) : failures_(failures), window_(window) {}

  // Records a failure at `now`; true when it may be restarted once more.
  bool allow_restart(Clock::time_point now);

 private:
  const int failures_;
  const std::chrono::seconds window_;
  std::deque<Clock::time_point> recent_;  // failures within the window, oldest first
};

}  // namespace lectorin
