/*
 * Formats millisecond times as UTC text and issues strictly increasing timestamps and random ids,
 * with one mutex protecting both the last time issued and the generator.
 */
#include "storage/clock_ids.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

namespace lectorin {

std::string iso_time(int64_t epoch_ms) {
  std::time_t seconds = static_cast<std::time_t>(epoch_ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char out[64];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(epoch_ms % 1000));
  return out;
}

ClockIds::ClockIds()
    : ClockIds([] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
      }) {}

ClockIds::ClockIds(std::function<int64_t()> epoch_ms)
    : epoch_ms_(std::move(epoch_ms)), random_(std::random_device{}()) {}

std::string ClockIds::now() {
  int64_t ms = epoch_ms_();
  std::lock_guard guard(mutex_);
  // A clock that stalls or steps back is overridden: after 1000, a reading of 990 yields 1001. It
  // also covers threads that read the clock in one order and took the lock in another.
  if (ms <= last_ms_) ms = last_ms_ + 1;
  last_ms_ = ms;
  return iso_time(ms);
}

std::string ClockIds::new_id() {
  std::lock_guard guard(mutex_);
  char out[25];
  std::snprintf(out, sizeof out, "%016llx%08x", static_cast<unsigned long long>(random_()),
                static_cast<unsigned>(random_() & 0xffffffffu));
  return out;
}

}  // namespace lectorin
