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
  std::lock_guard guard(mutex_);
  flags_.erase(turn_id);
}

void StreamRegistry::cancel(const std::string& turn_id) {
  std::lock_guard guard(mutex_);
  auto found = flags_.find(turn_id);
  if (found != flags_.end()) found->second->store(true);
}

size_t StreamRegistry::active() const {
  std::lock_guard guard(mutex_);
  return flags_.size();
}

}  // namespace lectorin
