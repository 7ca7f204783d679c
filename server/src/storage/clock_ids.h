#pragma once
#include <cstdint>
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
  std::string now();
  std::string new_id();

 private:
  std::mutex mutex_;  // guards both members below
  int64_t last_ms_ = 0;
  std::mt19937_64 random_;
};

}  // namespace lectorin
