#pragma once
// The AI answers being streamed now, by turn, so that "ai.cancel" can stop
// one from any thread and a turn is never answered twice at once.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace lectorin {

using AbortFlag = std::shared_ptr<std::atomic<bool>>;

class StreamRegistry {
 public:
  // A new flag for the turn, or nullptr when the turn is already streaming.
  AbortFlag claim(const std::string& turn_id);
  void release(const std::string& turn_id);
  // Stops the turn's stream; unknown or finished turns are fine.
  void cancel(const std::string& turn_id);
  size_t active() const;

 private:
  mutable std::mutex mutex_;  // guards flags_
  std::map<std::string, AbortFlag> flags_;
};

}  // namespace lectorin
