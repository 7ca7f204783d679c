/*
 * Replays lists of failure times against a fresh budget of three failures in 60 seconds and checks
 * the answer to the last one.
 */
#include "restart_budget.h"

#include <gtest/gtest.h>

namespace lectorin {
namespace {

using std::chrono::seconds;

TEST(RestartBudget, TheThirdFailureWithinAMinuteStopsTheRestarts) {
  struct Case {
    std::vector<int> failures_at;  // seconds since the start
    bool last_restarted;
  };
  // For {0, 50, 70, 80}, the failure at 0 is dropped at 70; at 80 three remain, and 3 < 3 refuses.
  const Case cases[] = {
      {{0}, true},
      {{0, 10}, true},
      {{0, 10, 20}, false},
      {{0, 10, 59}, false},
      {{0, 10, 60}, true},  // the first has left the minute
      {{0, 50, 70, 80}, false},
      {{0, 100, 200, 300}, true},
  };
  for (const Case& c : cases) {
    RestartBudget budget(3, seconds(60));
    RestartBudget::Clock::time_point start{};
    bool restarted = false;
    for (int at : c.failures_at) restarted = budget.allow_restart(start + seconds(at));
    EXPECT_EQ(restarted, c.last_restarted) << "failures at " << ::testing::PrintToString(c.failures_at);
  }
}

}  // namespace
}  // namespace lectorin
