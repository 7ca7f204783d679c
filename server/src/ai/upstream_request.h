#pragma once
// One streamed chat request to an OpenAI-compatible service, over libcurl.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace lectorin {

struct UpstreamRequest {
  std::string url;              // {base}/chat/completions, or {base}/models for a GET
  std::string api_key;          // empty: no Authorization header
  std::string body;             // JSON; empty: a GET
  long time_limit_seconds = 0;  // for the whole request; 0: only the limit on silence
};

struct UpstreamOutcome {
  long status = 0;         // HTTP status, 0 when no answer came
  std::string curl_error;  // transport failure (DNS, TLS, refused, timeout…), empty when none
  std::string error_body;  // the body of a non-2xx answer, capped
  bool aborted = false;    // stopped by the abort flag
  std::string proxy;       // the proxy asked (host and port, no credentials), empty when none
};

// Runs the request on the calling thread and hands each received chunk of a
// 2xx body to `on_chunk` as it arrives. Returns when the body ends, on a
// failure, or soon after `abort` becomes true (checked by libcurl's progress
// callback, so any thread may set it).
UpstreamOutcome perform_upstream(const UpstreamRequest& request, const std::function<void(std::string_view)>& on_chunk,
                                 const std::shared_ptr<std::atomic<bool>>& abort);

// The proxy libcurl takes from the environment for `url` (http_proxy,
// https_proxy, ALL_PROXY…, minus NO_PROXY), as host and port without
// credentials; empty when it goes direct.
std::string proxy_for(const std::string& url);

// True for http(s) addresses on 127.0.0.1, localhost or ::1.
bool is_local_service(const std::string& base_url);
// "{base}/chat/completions" without a doubled slash; empty when the base is not http(s).
std::string chat_completions_url(const std::string& base_url);
// "{base}/models", also when the base names the chat address itself; empty
// when the base is not http(s).
std::string models_url(const std::string& base_url);

}  // namespace lectorin
