#pragma once
// Reads a server-sent event stream as it arrives, in chunks that may split
// lines (and UTF-8 characters) anywhere, and hands over the data of each event.
#include <functional>
#include <string>
#include <string_view>

namespace lectorin {

class EventStreamParser {
 public:
  using OnData = std::function<void(const std::string& data)>;
  explicit EventStreamParser(OnData on_data) : on_data_(std::move(on_data)) {}

  void feed(std::string_view chunk);
  // Delivers an event left without its closing blank line when the stream ends.
  void finish();
  // Everything received that was not an event stream line, for error reports.
  const std::string& stray_text() const { return stray_; }

 private:
  void line(std::string_view text);
  void dispatch();

  OnData on_data_;
  std::string pending_;  // an incomplete line
  std::string data_;     // the data lines of the event being read
  bool has_data_ = false;
  std::string stray_;
  bool last_was_cr_ = false;
};

}  // namespace lectorin
