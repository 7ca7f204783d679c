#include "ai/service_probe.h"

#include <algorithm>
#include <chrono>

#include "ai/ai_gateway.h"
#include "ai/delta_reader.h"
#include "ai/event_stream_parser.h"
#include "ai/upstream_errors.h"
#include "ai/upstream_request.h"
#include "errors/api_error.h"

namespace lectorin {
namespace {

using nlohmann::json;

// Well inside the page's own time limit for a call, so the writer hears
// what happened instead of a lost connection to the local server.
constexpr long kProbeSeconds = 20;
constexpr size_t kModelListCap = 4 * 1024 * 1024;
constexpr size_t kMostModels = 2000;

// Throws the failure the outcome stands for, as "ai.chat" would report it.
void ask(const UpstreamRequest& request, const std::function<void(std::string_view)>& on_chunk,
         const std::shared_ptr<std::atomic<bool>>& abort) {
  UpstreamOutcome outcome = perform_upstream(request, on_chunk, abort);
  auto failure = classify_outcome(outcome, service_host(request.url), request.api_key);
  if (!failure) return;
  // Asked for the list, a 404 means there is none there, whatever it says.
  if (request.body.empty() && failure->code == err::kAiNotFound) {
    throw ApiError(err::kAiNotFound, "ai.noModelListHere",
                   {request.url, upstream_error_text(outcome.error_body, request.api_key)});
  }
  throw ApiError(failure->code, failure->key, failure->args);
}

// A service that ignores "stream" answers with one JSON reply.
bool is_chat_reply(const std::string& text) {
  json reply = json::parse(text, nullptr, false);
  return reply.is_object() && reply.value("choices", json()).is_array();
}

}  // namespace

json test_connection(const Settings& settings) {
  std::string url = usable_chat_url(settings);
  // No token limit: some models refuse "max_tokens" and would seem broken.
  // The call ends at the first event instead.
  json body = {
      {"model", settings.model}, {"stream", true}, {"messages", json::array({{{"role", "user"}, {"content", "Hi"}}})}};
  UpstreamRequest request{url, settings.api_key, body.dump(), kProbeSeconds};
  auto answered = std::make_shared<std::atomic<bool>>(false);
  DeltaReader reader;
  std::string stream_error;
  // The first event says enough: the answer itself is not wanted.
  EventStreamParser parser([&](const std::string& data) {
    if (answered->load()) return;
    reader.read(data, stream_error);
    if (reader.done() || !stream_error.empty() || json::parse(data, nullptr, false).is_object()) answered->store(true);
  });
  auto started = std::chrono::steady_clock::now();
  ask(
      request, [&](std::string_view chunk) { parser.feed(chunk); }, answered);
  parser.finish();
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  if (!stream_error.empty()) {
    throw ApiError(err::kAiUpstreamError, "ai.streamError", {scrub_secret(stream_error, settings.api_key)});
  }
  if (!answered->load() && !is_chat_reply(parser.stray_text())) {
    throw ApiError(err::kAiUpstreamError, "ai.notAService", {service_host(url)});
  }
  return {{"model", settings.model}, {"elapsedMs", elapsed.count()}};
}

json list_models(const Settings& settings) {
  std::string url = usable_models_url(settings);
  UpstreamRequest request{url, settings.api_key, "", kProbeSeconds};
  std::string text;
  auto too_long = std::make_shared<std::atomic<bool>>(false);
  ask(
      request,
      [&](std::string_view chunk) {
        text.append(chunk);
        if (text.size() > kModelListCap) too_long->store(true);
      },
      too_long);
  json reply = json::parse(text, nullptr, false);
  json data = reply.is_object() ? reply.value("data", json()) : json();
  if (too_long->load() || !data.is_array())
    throw ApiError(err::kAiUpstreamError, "ai.noModelList", {service_host(url)});
  std::vector<std::string> ids;
  for (const json& entry : data) {
    if (entry.is_object() && entry.value("id", json()).is_string()) ids.push_back(entry["id"].get<std::string>());
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (ids.size() > kMostModels) ids.resize(kMostModels);
  return {{"models", ids}};
}

}  // namespace lectorin
