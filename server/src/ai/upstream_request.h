#pragma once
// One streamed chat request to an OpenAI-compatible service, over libcurl.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace lectorin {

struct UpstreamRequest {
  std::string url;      // {base}/chat/completions
  std::string api_key;  // empty: no Authorization header
  std::string body;     // JSON
};

struct UpstreamOutcome {
  long status = 0;         // HTTP status, 0 when no answer came
  std::string curl_error;  // transport failure (DNS, TLS, refused, timeout…), empty when none
  std::string error_body;  // the body of a non-2xx answer, capped
  bool aborted = false;    // stopped by the abort flag
};

// Runs the request on the calling thread and hands each received chunk of a
// 2xx body to `on_chunk` as it arrives. Returns when the body ends, on a
// failure, or soon after `abort` becomes true (checked by libcurl's progress
// callback, so any thread may set it).
UpstreamOutcome perform_upstream(const UpstreamRequest& request, const std::function<void(std::string_view)>& on_chunk,
                                 const std::shared_ptr<std::atomic<bool>>& abort);

// True for http(s) addresses on 127.0.0.1, localhost or ::1.
bool is_local_service(const std::string& base_url);
// "{base}/chat/completions" without a doubled slash; empty when the base is not http(s).
std::string chat_completions_url(const std::string& base_url);

}  // namespace lectorin
