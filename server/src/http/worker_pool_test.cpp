#include "http/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lectorin {
namespace {

using namespace std::chrono_literals;

// Jobs that hold their thread until `expected` of them have run at once, as
// keep-alive connections and AI streams hold theirs; later ones pass through.
struct Gathering {
  std::mutex mutex;
  std::condition_variable changed;
  size_t running = 0;
  size_t most_at_once = 0;
  size_t done = 0;
  bool gathered = false;

  // Waits at most 10 s, so that a pool that cannot gather them fails rather than hangs.
  void arrive_and_wait(size_t expected) {
    std::unique_lock lock(mutex);
    most_at_once = std::max(most_at_once, ++running);
    if (running >= expected) gathered = true;
    changed.notify_all();
    changed.wait_for(lock, 10s, [&] { return gathered; });
    --running;
    ++done;
    changed.notify_all();
  }

  bool wait_done(size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 20s, [&] { return done >= count; });
  }
};

TEST(WorkerPool, EveryHeldJobGetsAThreadOfItsOwn) {
  // More than any fixed pool the server had: 50 pages' connections and 10 streams.
  constexpr size_t kJobs = 60;
  Gathering gathering;  // outlives the pool, whose threads use it
  WorkerPool pool(256);
  for (size_t i = 0; i < kJobs; ++i) pool.enqueue([&] { gathering.arrive_and_wait(kJobs); });
  ASSERT_TRUE(gathering.wait_done(kJobs));
  EXPECT_EQ(gathering.most_at_once, kJobs);
  EXPECT_EQ(pool.thread_count(), kJobs);
}

TEST(WorkerPool, AtItsLimitJobsWaitForAFreeThreadAndAllRun) {
  Gathering gathering;
  WorkerPool pool(3);
  for (size_t i = 0; i < 9; ++i) pool.enqueue([&] { gathering.arrive_and_wait(3); });
  ASSERT_TRUE(gathering.wait_done(9));
  EXPECT_EQ(gathering.most_at_once, 3u);
  EXPECT_EQ(pool.thread_count(), 3u);
}

TEST(WorkerPool, ShutdownRunsWhatIsQueuedThenJoins) {
  std::atomic<size_t> ran = 0;
  WorkerPool pool(1);
  for (size_t i = 0; i < 5; ++i) {
    pool.enqueue([&] {
      std::this_thread::sleep_for(1ms);
      ++ran;
    });
  }
  pool.shutdown();
  EXPECT_EQ(ran, 5u);
}

}  // namespace
}  // namespace lectorin
