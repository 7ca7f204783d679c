#pragma once
// A lock handed to its waiters in the order they came. std::mutex lets a
// thread that just unlocked take the lock again at once, so under many
// clients one call could wait for seconds while others went round and round.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace lectorin {

class FairMutex {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    if (!held_) {
      held_ = true;
      return;
    }
    Waiter me;
    queue_.push_back(&me);
    me.turn.wait(guard, [&me] { return me.granted; });
  }

  void unlock() {
    std::lock_guard guard(mutex_);
    if (queue_.empty()) {
      held_ = false;
      return;
    }
    // Handed over while still held; notified under the lock because the
    // waiter's condition variable ends with its wait.
    Waiter* next = queue_.front();
    queue_.pop_front();
    next->granted = true;
    next->turn.notify_one();
  }

  std::size_t waiting() {
    std::lock_guard guard(mutex_);
    return queue_.size();
  }

 private:
  struct Waiter {
    std::condition_variable turn;
    bool granted = false;
  };

  std::mutex mutex_;
  bool held_ = false;
  std::deque<Waiter*> queue_;
};

}  // namespace lectorin
