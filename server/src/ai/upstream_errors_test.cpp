/*
 * Feeds hand-made outcomes to the classifier and checks the code, message key or text that comes
 * back. No network is involved: tables cover HTTP statuses and proxies, and single cases cover
 * broken transfers and the cleaning of error texts.
 */
#include "ai/upstream_errors.h"

#include <gtest/gtest.h>

namespace lectorin {
namespace {

// Long enough to be masked, and its last four characters reappear in the expected "sk-…1234".
const std::string kKey = "sk-abcdefghijklmnop1234";

TEST(UpstreamErrors, StatusesBecomeClearFailures) {
  struct Case {
    long status;
    std::string body;
    std::string code;
    // Left empty where only the code matters; the loop then skips the key.
    std::string key = "";
  };
  // The 404 rows turn on whether a JSON message contains "model". The HTML page has "models" in
  // its path but is not JSON, so it counts as a wrong address, and so does the JSON "Not Found",
  // which lacks the word.
  const Case cases[] = {
      {401, R"({"error":{"message":"bad key"}})", "AI_UNAUTHORIZED"},
      {403, R"({"error":"forbidden"})", "AI_UNAUTHORIZED"},
      {404, R"({"message":"no such model"})", "AI_NOT_FOUND", "ai.modelNotFound"},
      {404, R"({"error":"model 'x' not found, try pulling it first"})", "AI_NOT_FOUND", "ai.modelNotFound"},
      {404, "<html><h1>404 Not Found</h1><p>Cannot POST /models/chat/completions</p></html>", "AI_NOT_FOUND",
       "ai.addressNotFound"},
      {404, R"({"detail":"Not Found"})", "AI_NOT_FOUND", "ai.addressNotFound"},
      {429, "slow down", "AI_RATE_LIMITED"},
      {500, "<html><h1>Oops</h1></html>", "AI_UPSTREAM_ERROR"},
      {502, "", "AI_UPSTREAM_ERROR"},
  };
  for (const Case& c : cases) {
    UpstreamOutcome outcome;
    outcome.status = c.status;
    outcome.error_body = c.body;
    auto failure = classify_outcome(outcome, "api.example", kKey);
    // Stops the test here, since the lines below read through the optional.
    ASSERT_TRUE(failure) << c.status;
    EXPECT_EQ(failure->code, c.code) << c.status;
    if (!c.key.empty()) {
      EXPECT_EQ(failure->key, c.key) << c.body;
    }
  }
}

// Through a proxy, a failure before the service answered is the proxy's:
// said so, with the proxy named, under the code of an unreachable service.
TEST(UpstreamErrors, ProxyFailuresAreNamed) {
  struct Case {
    long status;
    std::string curl_error;
    std::string proxy;
    std::string key;
  };
  // The same connection error gives "ai.proxyFailed" with a proxy and "ai.unreachable" without. A
  // timeout and a 401 keep their own meaning even when a proxy is set.
  const Case cases[] = {
      {0, "Couldn't connect to server", "proxy.corp:3128", "ai.proxyFailed"},
      {0, "Couldn't resolve proxy name", "proxy.corp:3128", "ai.proxyFailed"},
      {407, "", "proxy.corp:3128", "ai.proxyFailed"},
      {502, "CONNECT tunnel failed, response 502", "proxy.corp:3128", "ai.proxyFailed"},
      {0, "Couldn't connect to server", "", "ai.unreachable"},
      {0, "Timeout was reached", "proxy.corp:3128", "ai.timeout"},
      {401, "", "proxy.corp:3128", "ai.unauthorized"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curl_error + " " + std::to_string(c.status) + " via '" + c.proxy + "'");
    UpstreamOutcome outcome;
    outcome.status = c.status;
    outcome.curl_error = c.curl_error;
    outcome.proxy = c.proxy;
    auto failure = classify_outcome(outcome, "api.example", kKey);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->key, c.key);
    if (c.key == "ai.proxyFailed") {
      EXPECT_EQ(failure->code, "AI_UNREACHABLE");
      // The proxy is the first argument of the message, ahead of the host.
      EXPECT_EQ(failure->args[0], c.proxy);
    }
  }
}

TEST(UpstreamErrors, TransportFailures) {
  UpstreamOutcome refused;
  refused.curl_error = "Couldn't connect to server";
  EXPECT_EQ(classify_outcome(refused, "h", kKey)->code, "AI_UNREACHABLE");
  UpstreamOutcome silent;
  silent.status = 200;
  // Timeouts are recognised before the status is considered, so this 200 is a timeout, while the
  // 200 with a partial file further down counts as interrupted.
  silent.curl_error = "Timeout was reached";
  EXPECT_EQ(classify_outcome(silent, "h", kKey)->code, "AI_TIMEOUT");
  UpstreamOutcome cut;
  cut.status = 200;
  cut.curl_error = "Transferred a partial file";
  EXPECT_EQ(classify_outcome(cut, "h", kKey)->code, "AI_INTERRUPTED");
  UpstreamOutcome stopped;
  // A stop asked for by the writer is no failure, so nothing is returned.
  stopped.aborted = true;
  stopped.curl_error = "";
  EXPECT_FALSE(classify_outcome(stopped, "h", kKey));
  UpstreamOutcome fine;
  fine.status = 200;
  EXPECT_FALSE(classify_outcome(fine, "h", kKey));
}

TEST(UpstreamErrors, TextIsReadableShortAndWithoutTheKey) {
  // The key is spliced into the JSON between two raw strings, as a service might echo it back.
  EXPECT_EQ(upstream_error_text(R"({"error":{"message":"Incorrect API key provided: )" + kKey + R"("}})", kKey),
            "Incorrect API key provided: sk-…1234");
  EXPECT_EQ(upstream_error_text("<html><body><h1>Bad Gateway</h1><p>nginx</p></body></html>", kKey),
            "Bad Gateway nginx");
  std::string long_text(1000, 'x');
  // 300 characters and a three-byte ellipsis make 303 bytes, below the bound.
  EXPECT_LT(upstream_error_text(long_text, kKey).size(), 400u);
  // Both occurrences must go, not just the first.
  EXPECT_EQ(scrub_secret("key " + kKey + " and " + kKey, kKey), "key sk-…1234 and sk-…1234");
}

}  // namespace
}  // namespace lectorin
