#pragma once
// Turns the events of an OpenAI-compatible chat stream into pieces of
// thinking and of answer.
#include <functional>
#include <optional>
#include <string>

namespace lectorin {

struct Piece {
  std::string thinking;
  std::string content;
};

class DeltaReader {
 public:
  // One event's data. Returns the pieces it carries (possibly empty), or
  // sets `error` when the event reports an upstream error. "[DONE]" sets done().
  Piece read(const std::string& data, std::string& error);
  // Text held back while deciding whether "<think>" is coming, at the end.
  Piece finish();
  bool done() const { return done_; }

 private:
  Piece split_think_tags(const std::string& content);

  bool done_ = false;
  // Local models put their reasoning in the content between <think> and
  // </think>; only at the very start of the answer does that count.
  enum class ThinkState { Start, Inside, After } think_ = ThinkState::Start;
  std::string held_;  // content held while it may still be the start of a tag
};

}  // namespace lectorin
