#pragma once
// Keeps other web pages out. A loopback port is reachable from any page the
// writer visits in a browser, so every request must prove it comes from our
// own page: the right Host (defeats DNS rebinding), our own Origin, and a
// JSON content type (which a cross-site form cannot send without a preflight).
#include <string>

namespace lectorin {

bool host_allowed(const std::string& host_header, int port);
// An absent Origin is allowed (same-origin GETs and non-browser clients send none).
bool origin_allowed(const std::string& origin_header, bool present, int port);
bool is_json_content_type(const std::string& content_type);

// Deepest nesting of arrays and objects in a JSON text, counted without
// parsing it, so that a hostile body is refused before it reaches the parser.
size_t json_nesting_depth(const std::string& body);

}  // namespace lectorin
