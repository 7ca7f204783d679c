/*
 * Runs real threads against one FairMutex to check that waiters are served in arrival order and
 * that two holders never overlap. The vector and counters they share are plain variables, guarded
 * only by the lock under test.
 */
#include "storage/fair_mutex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace lectorin {
namespace {

TEST(FairMutex, WaitersGetTheLockInTheOrderTheyCame) {
  FairMutex lock;
  std::vector<int> order;
  std::vector<std::thread> threads;
  // Held here so that each worker has to queue; the unlock after the loop starts a chain in which
  // each worker's unlock hands over to the next.
  lock.lock();
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&lock, &order, i] {
      lock.lock();
      order.push_back(i);
      lock.unlock();
    });
    // The next thread starts only once this one is in the queue.
    while (lock.waiting() != static_cast<std::size_t>(i + 1)) std::this_thread::yield();
  }
  lock.unlock();
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(FairMutex, KeepsOneHolderAtATime) {
  FairMutex lock;
  int inside = 0, most_inside = 0, total = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        std::lock_guard guard(lock);
        ++inside;
        most_inside = std::max(most_inside, inside);
        ++total;
        --inside;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(most_inside, 1);
  EXPECT_EQ(total, 8000);
}

}  // namespace
}  // namespace lectorin
