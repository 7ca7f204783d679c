#include "ai/stream_registry.h"

#include <gtest/gtest.h>

#include <thread>

namespace lectorin {
namespace {

using namespace std::chrono_literals;

// The page reloads the turn as soon as its stop is answered: the stop must
// not be answered before the stopped answer is stored.
TEST(StreamRegistry, ACancelReturnsOnlyOnceTheStreamReleasedItsTurn) {
  StreamRegistry registry;
  AbortFlag flag = registry.claim("turn");
  ASSERT_TRUE(flag);
  std::atomic<bool> stored = false;
  std::atomic<bool> stored_when_cancel_returned = false;
  std::thread stopper([&] {
    registry.cancel("turn", 60s);
    stored_when_cancel_returned = stored.load();
  });
  while (!flag->load()) std::this_thread::yield();  // the stream sees the stop
  stored = true;                                    // stores what arrived
  registry.release("turn");
  stopper.join();
  EXPECT_TRUE(stored_when_cancel_returned);
  EXPECT_EQ(registry.active(), 0u);
}

TEST(StreamRegistry, UnknownTurnsCancelAtOnceAndATurnIsClaimedOnce) {
  StreamRegistry registry;
  registry.cancel("never-claimed", 60s);  // would hang the test if it waited
  AbortFlag first = registry.claim("turn");
  EXPECT_TRUE(first);
  EXPECT_FALSE(registry.claim("turn"));
  registry.release("turn");
  AbortFlag again = registry.claim("turn");
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->load());  // a new answer starts unstopped
}

}  // namespace
}  // namespace lectorin
