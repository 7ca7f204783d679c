/*
 * Counts failures in a sliding window; a refused failure is recorded and counts too.
 */
#include "restart_budget.h"

namespace lectorin {

bool RestartBudget::allow_restart(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= window_) recent_.pop_front();
  recent_.push_back(now);
  return static_cast<int>(recent_.size()) < failures_;
}

}  // namespace lectorin
