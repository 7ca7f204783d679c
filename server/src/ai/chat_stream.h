#pragma once
// The pieces of one AI answer on their way from the upstream thread to the
// HTTP response. Shared by both; every member is guarded by its lock.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ai/stream_registry.h"
#include "ai/upstream_errors.h"

namespace lectorin {

struct StreamEvent {
  enum class Kind { Thinking, Content, End } kind;
  std::string text;
};

class ChatStream {
 public:
  explicit ChatStream(AbortFlag abort) : abort_(std::move(abort)) {}
  // The page went away: stop the upstream call (what arrived is still kept).
  void abort_upstream() { abort_->store(true); }
  void push(StreamEvent::Kind kind, std::string text);
  // The end of the answer, with the failure when there was one.
  void finish(std::optional<AiFailure> failure);
  // Waits for events and takes all that are waiting, so that a burst leaves
  // in one write; ends with End once finished and drained; empty when
  // `patience` passes first.
  std::vector<StreamEvent> take(std::chrono::milliseconds patience);
  // Waits until the first piece arrives or the stream ends; true when a
  // piece came (so the reply will be an event stream).
  bool wait_first_piece();
  std::optional<AiFailure> failure() const;

 private:
  const AbortFlag abort_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<StreamEvent> events_;
  bool finished_ = false;
  bool had_piece_ = false;
  std::optional<AiFailure> failure_;
};

}  // namespace lectorin
