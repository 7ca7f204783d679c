#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>

namespace lectorin {

// ISO 8601 UTC text of a moment given in milliseconds since the epoch, in
// one fixed-width form so that text order is time order.
std::string iso_time(int64_t epoch_ms);

// Hands out record ids and creation times. Times never repeat and never go
// backwards within a run, so versions saved in the same millisecond still
// sort in the order they were made. Shared between threads under its lock.
class ClockIds {
 public:
  ClockIds();
  // Reads the time from `epoch_ms` instead of the system clock (for tests of
  // what happens on other days).
  explicit ClockIds(std::function<int64_t()> epoch_ms);
  std::string now();
  std::string new_id();

 private:
  std::mutex mutex_;                   // guards both members below
  std::function<int64_t()> epoch_ms_;  // constant after construction
  int64_t last_ms_ = 0;
  std::mt19937_64 random_;
};

}  // namespace lectorin
