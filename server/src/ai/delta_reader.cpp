/*
 * Sorts the text of streamed chat events into thinking and answer. read parses one event, takes
 * reasoning from its own fields and passes the content through split_think_tags, which looks for a
 * leading think block. Since tags may be split between events, undecided text waits in held_ and
 * is put in front of the next content. Events must therefore be read in order by one reader per
 * answer, with finish called last to release what is still held.
 */
#include "ai/delta_reader.h"

#include <nlohmann/json.hpp>

namespace lectorin {
namespace {

using nlohmann::json;

constexpr std::string_view kOpen = "<think>";
constexpr std::string_view kClose = "</think>";

// A missing, null or non-string field reads as empty, so callers can add up fields without
// checking them.
std::string text_of(const json& object, const char* name) {
  auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool only_space(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Length of the longest end of `text` that could be the start of `tag`.
size_t partial_tag_at_end(const std::string& text, std::string_view tag) {
  // Starts one short of the full tag, because the caller has already searched for that. For
  // "b</th" and "</think>" the answer is 4; the longest match must win, or part of a tag would
  // leak out as text.
  for (size_t length = std::min(text.size(), tag.size() - 1); length > 0; --length) {
    if (text.compare(text.size() - length, length, tag.substr(0, length)) == 0) return length;
  }
  return 0;
}

}  // namespace

Piece DeltaReader::read(const std::string& data, std::string& error) {
  size_t start = data.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  // Tested before parsing, since the end mark is not valid JSON.
  if (data.compare(start, 6, "[DONE]") == 0) {
    done_ = true;
    return {};
  }
  // With exceptions turned off, bad input gives a discarded value, which is not an object.
  json event = json::parse(data, nullptr, false);
  if (!event.is_object()) return {};  // lines that are not JSON are skipped
  if (event.contains("error")) {
    const json& e = event["error"];
    error = e.is_string() ? e.get<std::string>() : e.is_object() ? text_of(e, "message") : e.dump();
    // An error object without a usable message is reported whole, so that the caller still sees an
    // error.
    if (error.empty()) error = e.dump();
    return {};
  }
  auto choices = event.find("choices");
  if (choices == event.end() || !choices->is_array() || choices->empty() || !(*choices)[0].is_object()) return {};
  const json& choice = (*choices)[0];
  // A stream carries its text in "delta"; a reply sent in one go carries it in "message".
  json delta = choice.contains("delta") && choice["delta"].is_object()       ? choice["delta"]
               : choice.contains("message") && choice["message"].is_object() ? choice["message"]
                                                                             : json::object();
  Piece piece;
  piece.thinking = text_of(delta, "reasoning_content") + text_of(delta, "reasoning");
  Piece from_content = split_think_tags(text_of(delta, "content"));
  piece.thinking += from_content.thinking;
  piece.content = from_content.content;
  return piece;
}

// Start waits for the first non-blank text, Inside collects thinking up to the closing tag, and
// After passes everything through. "<thi" is held; "nk>a" completes the tag and gives thinking
// "a"; "b</th" gives "b" and holds "</th".
Piece DeltaReader::split_think_tags(const std::string& content) {
  Piece piece;
  std::string text = held_ + content;
  held_.clear();
  while (!text.empty()) {
    if (think_ == ThinkState::After) {
      piece.content += text;
      break;
    }
    if (think_ == ThinkState::Start) {
      size_t lead = text.find_first_not_of(" \t\r\n");
      if (lead == std::string::npos) {
        held_ = text;  // only blank so far: the tag may still come
        break;
      }
      std::string rest = text.substr(lead);
      if (rest.compare(0, kOpen.size(), kOpen) == 0) {
        think_ = ThinkState::Inside;
        text = rest.substr(kOpen.size());
        continue;
      }
      if (rest.size() < kOpen.size() && kOpen.compare(0, rest.size(), rest) == 0) {
        held_ = text;  // "<thi…": wait for the rest
        break;
      }
      // Nothing is consumed here: the next round adds the whole text, leading blanks included, to
      // the answer.
      think_ = ThinkState::After;
      continue;
    }
    size_t close = text.find(kClose);
    if (close == std::string::npos) {
      size_t partial = partial_tag_at_end(text, kClose);
      piece.thinking += text.substr(0, text.size() - partial);
      // Only the end that may begin the closing tag is held, so thinking flows on without delay.
      held_ = text.substr(text.size() - partial);
      break;
    }
    piece.thinking += text.substr(0, close);
    think_ = ThinkState::After;
    text = text.substr(close + kClose.size());
    // Blanks that arrive together with the closing tag are dropped, so "</think>\n\n" adds nothing
    // to the answer.
    size_t lead = text.find_first_not_of(" \t\r\n");
    text = lead == std::string::npos ? std::string() : text.substr(lead);
  }
  return piece;
}

// An unfinished closing tag counts as thinking and an unfinished opening tag as answer; held
// blanks alone are dropped.
Piece DeltaReader::finish() {
  Piece piece;
  if (held_.empty()) return piece;
  if (think_ == ThinkState::Inside) {
    piece.thinking = held_;
  } else if (!only_space(held_)) {
    piece.content = held_;
  }
  held_.clear();
  return piece;
}

}  // namespace lectorin
