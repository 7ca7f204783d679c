/*
 * Judges a request by its header values and raw body, keeping no state between calls. ApiServer
 * runs the header checks in guard() first, and handle_action() measures the nesting before it
 * parses.
 */
#include "http/request_guard.h"

#include <algorithm>
#include <cctype>

namespace lectorin {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

bool host_allowed(const std::string& host_header, int port) {
  std::string host = lower(host_header);
  std::string suffix = ":" + std::to_string(port);
  // The whole value must match, port included: for 8080, a bare "localhost" fails.
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

bool origin_allowed(const std::string& origin_header, bool present, int port) {
  if (!present) return true;
  std::string origin = lower(origin_header);
  std::string suffix = ":" + std::to_string(port);
  return origin == "http://127.0.0.1" + suffix || origin == "http://localhost" + suffix;
}

bool is_json_content_type(const std::string& content_type) {
  std::string type = lower(content_type);
  // Parameters are cut off, so "Application/JSON; charset=utf-8" becomes "application/json".
  // Without a semicolon, find() gives npos and the whole text stays.
  type = type.substr(0, type.find(';'));
  type.erase(std::remove(type.begin(), type.end(), ' '), type.end());
  return type == "application/json";
}

size_t json_nesting_depth(const std::string& body) {
  size_t depth = 0;
  size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : body) {
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Stray closing brackets are ignored at depth zero, where the unsigned count would wrap
      // round.
      --depth;
    }
  }
  return deepest;
}

}  // namespace lectorin
