/*
 * Checks the request guard's four functions with port 8080 as the server's own, mixing accepted
 * values with near misses.
 */
#include "http/request_guard.h"

#include <gtest/gtest.h>

namespace lectorin {
namespace {

TEST(RequestGuard, HostMustBeOurLoopbackAddress) {
  struct Case {
    const char* host;
    bool allowed;
  };
  // The address followed by ".evil.example" shows why a match on the beginning would not be
  // enough.
  const Case cases[] = {
      {"127.0.0.1:8080", true},
      {"localhost:8080", true},
      {"LOCALHOST:8080", true},
      {"127.0.0.1:8081", false},
      {"127.0.0.1", false},
      {"evil.example:8080", false},
      {"127.0.0.1.evil.example:8080", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(host_allowed(c.host, 8080), c.allowed) << c.host;
}

TEST(RequestGuard, OriginMustBeOurOwnWhenPresent) {
  EXPECT_TRUE(origin_allowed("", false, 8080));
  EXPECT_TRUE(origin_allowed("http://127.0.0.1:8080", true, 8080));
  EXPECT_TRUE(origin_allowed("http://localhost:8080", true, 8080));
  // Browsers send the word "null" for an opaque origin, such as a sandboxed frame.
  EXPECT_FALSE(origin_allowed("null", true, 8080));
  // A header that is present but empty is refused, while an absent one passes above.
  EXPECT_FALSE(origin_allowed("", true, 8080));
  EXPECT_FALSE(origin_allowed("https://127.0.0.1:8080", true, 8080));
  EXPECT_FALSE(origin_allowed("http://127.0.0.1:9090", true, 8080));
  EXPECT_FALSE(origin_allowed("http://evil.example", true, 8080));
}

TEST(RequestGuard, OnlyJsonContentTypes) {
  EXPECT_TRUE(is_json_content_type("application/json"));
  EXPECT_TRUE(is_json_content_type("Application/JSON; charset=utf-8"));
  EXPECT_FALSE(is_json_content_type("text/plain"));
  EXPECT_FALSE(is_json_content_type("application/x-www-form-urlencoded"));
  EXPECT_FALSE(is_json_content_type("multipart/form-data; boundary=x"));
  EXPECT_FALSE(is_json_content_type(""));
}

TEST(RequestGuard, NestingDepthIgnoresBracketsInStrings) {
  EXPECT_EQ(json_nesting_depth("{}"), 1u);
  // Object, array, object and the inner empty array make four levels.
  EXPECT_EQ(json_nesting_depth(R"({"a":[{"b":[]}]})"), 4u);
  // The escaped quote keeps the string open, so only the outer brace counts.
  EXPECT_EQ(json_nesting_depth(R"({"a":"[[[[{{{{\"]]"})"), 1u);
  // The scan is a plain loop, so deep input costs no stack; handle_action() refuses anything
  // deeper than 64.
  EXPECT_EQ(json_nesting_depth(std::string(1000, '[') + std::string(1000, ']')), 1000u);
  EXPECT_EQ(json_nesting_depth("42"), 0u);
}

}  // namespace
}  // namespace lectorin
