/*
 * Hands events from a producer thread to a consumer through a locked queue. push and finish change
 * the state under the lock and notify after releasing it; take and wait_first_piece sleep until
 * their condition holds.
 */
#include "ai/chat_stream.h"

namespace lectorin {

void ChatStream::push(StreamEvent::Kind kind, std::string text) {
  // An empty piece must not set had_piece_, or wait_first_piece would report an answer with no
  // text.
  if (text.empty()) return;
  {
    std::lock_guard guard(mutex_);
    events_.push_back({kind, std::move(text)});
    had_piece_ = true;
  }
  changed_.notify_all();
}

void ChatStream::finish(std::optional<AiFailure> failure) {
  {
    std::lock_guard guard(mutex_);
    failure_ = std::move(failure);
    finished_ = true;
  }
  changed_.notify_all();
}

std::vector<StreamEvent> ChatStream::take(std::chrono::milliseconds patience) {
  std::unique_lock guard(mutex_);
  std::vector<StreamEvent> taken;
  if (!changed_.wait_for(guard, patience, [this] { return finished_ || !events_.empty(); })) return taken;
  taken.assign(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
  events_.clear();
  // End is never queued: it is added to each take after finish, even when nothing else is waiting.
  if (finished_) taken.push_back({StreamEvent::Kind::End, ""});
  return taken;
}

bool ChatStream::wait_first_piece() {
  std::unique_lock guard(mutex_);
  // There is no timeout here, so the producer must call finish even when it fails.
  changed_.wait(guard, [this] { return finished_ || had_piece_; });
  return had_piece_;
}

std::optional<AiFailure> ChatStream::failure() const {
  std::lock_guard guard(mutex_);
  return failure_;
}

}  // namespace lectorin
