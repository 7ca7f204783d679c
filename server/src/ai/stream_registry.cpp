/*
 * Gives a streaming turn an abort flag that other threads can raise through `cancel`. Whoever gets
 * a flag from `claim` must call `release` afterwards, or the turn stays taken and a cancel waits
 * out its full patience.
 */
#include "ai/stream_registry.h"

namespace lectorin {

AbortFlag StreamRegistry::claim(const std::string& turn_id) {
  std::lock_guard guard(mutex_);
  if (flags_.count(turn_id)) return nullptr;
  auto flag = std::make_shared<std::atomic<bool>>(false);
  flags_[turn_id] = flag;
  return flag;
}

void StreamRegistry::release(const std::string& turn_id) {
  {
    std::lock_guard guard(mutex_);
    flags_.erase(turn_id);
  }
  released_.notify_all();
}

void StreamRegistry::cancel(const std::string& turn_id, std::chrono::milliseconds patience) {
  std::unique_lock guard(mutex_);
  auto found = flags_.find(turn_id);
  if (found == flags_.end()) return;
  // This copy keeps the flag alive after `release` erases the entry, so a new claim cannot get the
  // same address and pass for this one.
  AbortFlag flag = found->second;
  flag->store(true);
  // A later claim of the same turn is another answer: stop waiting for this one.
  released_.wait_for(guard, patience, [&] {
    auto now = flags_.find(turn_id);
    return now == flags_.end() || now->second != flag;
  });
}

size_t StreamRegistry::active() const {
  std::lock_guard guard(mutex_);
  return flags_.size();
}

}  // namespace lectorin
