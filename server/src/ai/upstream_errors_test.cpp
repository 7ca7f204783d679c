#include "ai/upstream_errors.h"

#include <gtest/gtest.h>

namespace lectorin {
namespace {

const std::string kKey = "sk-abcdefghijklmnop1234";

TEST(UpstreamErrors, StatusesBecomeClearFailures) {
  struct Case {
    long status;
    std::string body;
    std::string code;
  };
  const Case cases[] = {
      {401, R"({"error":{"message":"bad key"}})", "AI_UNAUTHORIZED"},
      {403, R"({"error":"forbidden"})", "AI_UNAUTHORIZED"},
      {404, R"({"message":"no such model"})", "AI_NOT_FOUND"},
      {429, "slow down", "AI_RATE_LIMITED"},
      {500, "<html><h1>Oops</h1></html>", "AI_UPSTREAM_ERROR"},
      {502, "", "AI_UPSTREAM_ERROR"},
  };
  for (const Case& c : cases) {
    UpstreamOutcome outcome;
    outcome.status = c.status;
    outcome.error_body = c.body;
    auto failure = classify_outcome(outcome, "api.example", kKey);
    ASSERT_TRUE(failure) << c.status;
    EXPECT_EQ(failure->code, c.code) << c.status;
  }
}

TEST(UpstreamErrors, TransportFailures) {
  UpstreamOutcome refused;
  refused.curl_error = "Couldn't connect to server";
  EXPECT_EQ(classify_outcome(refused, "h", kKey)->code, "AI_UNREACHABLE");
  UpstreamOutcome silent;
  silent.status = 200;
  silent.curl_error = "Timeout was reached";
  EXPECT_EQ(classify_outcome(silent, "h", kKey)->code, "AI_TIMEOUT");
  UpstreamOutcome cut;
  cut.status = 200;
  cut.curl_error = "Transferred a partial file";
  EXPECT_EQ(classify_outcome(cut, "h", kKey)->code, "AI_INTERRUPTED");
  UpstreamOutcome stopped;
  stopped.aborted = true;
  stopped.curl_error = "";
  EXPECT_FALSE(classify_outcome(stopped, "h", kKey));
  UpstreamOutcome fine;
  fine.status = 200;
  EXPECT_FALSE(classify_outcome(fine, "h", kKey));
}

TEST(UpstreamErrors, TextIsReadableShortAndWithoutTheKey) {
  EXPECT_EQ(upstream_error_text(R"({"error":{"message":"Incorrect API key provided: )" + kKey + R"("}})", kKey),
            "Incorrect API key provided: sk-…1234");
  EXPECT_EQ(upstream_error_text("<html><body><h1>Bad Gateway</h1><p>nginx</p></body></html>", kKey),
            "Bad Gateway nginx");
  std::string long_text(1000, 'x');
  EXPECT_LT(upstream_error_text(long_text, kKey).size(), 400u);
  EXPECT_EQ(scrub_secret("key " + kKey + " and " + kKey, kKey), "key sk-…1234 and sk-…1234");
}

}  // namespace
}  // namespace lectorin
