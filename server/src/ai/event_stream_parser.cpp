/*
 * Splits incoming bytes into lines and lines into events. feed collects a line across chunks, line
 * sorts it by field, and a blank line makes dispatch hand over the gathered data.
 */
#include "ai/event_stream_parser.h"

namespace lectorin {

void EventStreamParser::feed(std::string_view chunk) {
  for (char c : chunk) {
    // A \r has already ended the line, perhaps in the previous chunk; counting this \n too would
    // make a false blank line and end the event early.
    if (c == '\n' && last_was_cr_) {  // the \n of a \r\n pair
      last_was_cr_ = false;
      continue;
    }
    last_was_cr_ = c == '\r';
    if (c == '\r' || c == '\n') {
      line(pending_);
      pending_.clear();
    } else {
      pending_ += c;
    }
  }
}

void EventStreamParser::finish() {
  if (!pending_.empty()) line(pending_);
  pending_.clear();
  dispatch();
}

void EventStreamParser::line(std::string_view text) {
  if (text.empty()) return dispatch();
  if (text.front() == ':') return;  // a comment, used as keep-alive
  size_t colon = text.find(':');
  std::string_view field = text.substr(0, colon);
  std::string_view value = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  // Just one space belongs to the syntax; further ones are data.
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  if (field == "data") {
    if (has_data_) data_ += '\n';
    data_ += value;
    // A flag is needed because "data:" with no value still makes an event.
    has_data_ = true;
  } else if (field != "event" && field != "id" && field != "retry") {
    // The limit is checked before adding, so the last line may run past 4096 bytes.
    if (stray_.size() < 4096) stray_.append(text).append("\n");
  }
}

void EventStreamParser::dispatch() {
  if (!has_data_) return;
  std::string data = std::move(data_);
  data_.clear();
  has_data_ = false;
  on_data_(data);
}

}  // namespace lectorin
