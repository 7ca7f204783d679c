#pragma once
// The AI answers being streamed now, by turn, so that "ai.cancel" can stop
// one from any thread and a turn is never answered twice at once.
#include <atomic>
#include <chrono>
#include <condition_variable>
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
  // Ends the turn's claim once what arrived is stored.
  void release(const std::string& turn_id);
  // Stops the turn's stream and waits, at most `patience`, until its claim
  // ends, so that what arrived is stored when this returns. Unknown or
  // finished turns return at once.
  void cancel(const std::string& turn_id, std::chrono::milliseconds patience);
  size_t active() const;

 private:
  mutable std::mutex mutex_;  // guards flags_
  std::condition_variable released_;
  std::map<std::string, AbortFlag> flags_;
};

}  // namespace lectorin
