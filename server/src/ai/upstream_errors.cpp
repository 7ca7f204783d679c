#include "ai/upstream_errors.h"

#include <nlohmann/json.hpp>

#include "errors/api_error.h"
#include "settings/settings_store.h"
#include "text/utf8.h"

namespace lectorin {
namespace {

using nlohmann::json;

constexpr size_t kShownCharacters = 300;

std::string strip_markup(const std::string& body) {
  std::string text;
  bool in_tag = false;
  bool last_space = true;
  for (char c : body) {
    if (c == '<') in_tag = true;
    if (in_tag) {
      in_tag = c != '>';
      if (in_tag) continue;
    }
    // A tag ends a word, as it does on the rendered page.
    bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '>';
    if (space && last_space) continue;
    text += space ? ' ' : c;
    last_space = space;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string message_in(const json& body) {
  if (!body.is_object()) return "";
  const json error = body.value("error", json());
  if (error.is_string()) return error.get<std::string>();
  if (error.is_object() && error.value("message", json()).is_string()) return error["message"].get<std::string>();
  if (body.value("message", json()).is_string()) return body["message"].get<std::string>();
  if (body.value("detail", json()).is_string()) return body["detail"].get<std::string>();
  return "";
}

std::string shorten(const std::string& text) {
  if (utf8_count(text) <= kShownCharacters) return text;
  size_t at = 0;
  for (size_t i = 0; i < kShownCharacters; ++i) at += utf8_sequence_length(static_cast<unsigned char>(text[at]));
  return text.substr(0, at) + "…";
}

}  // namespace

std::string scrub_secret(std::string text, const std::string& api_key) {
  if (api_key.size() < 8) return text;
  std::string mask = mask_api_key(api_key);
  for (size_t at = text.find(api_key); at != std::string::npos; at = text.find(api_key, at + mask.size())) {
    text.replace(at, api_key.size(), mask);
  }
  return text;
}

std::string upstream_error_text(const std::string& body, const std::string& api_key) {
  std::string text = message_in(json::parse(body, nullptr, false));
  if (text.empty()) text = strip_markup(body);
  return shorten(scrub_secret(text, api_key));
}

std::optional<AiFailure> classify_outcome(const UpstreamOutcome& outcome, const std::string& host,
                                          const std::string& api_key) {
  if (outcome.aborted) return std::nullopt;
  long status = outcome.status;
  if (status >= 400) {
    std::string text = upstream_error_text(outcome.error_body, api_key);
    std::string code = std::to_string(status);
    if (status == 401 || status == 403) return AiFailure{err::kAiUnauthorized, "ai.unauthorized", {code, text}};
    if (status == 404) return AiFailure{err::kAiNotFound, "ai.notFound", {text}};
    if (status == 429) return AiFailure{err::kAiRateLimited, "ai.rateLimited", {text}};
    return AiFailure{err::kAiUpstreamError, "ai.upstreamError", {code, text}};
  }
  if (outcome.curl_error.empty()) return std::nullopt;
  std::string reason = scrub_secret(outcome.curl_error, api_key);
  if (outcome.curl_error.find("Timeout") != std::string::npos ||
      outcome.curl_error.find("timed out") != std::string::npos) {
    return AiFailure{err::kAiTimeout, "ai.timeout", {host, reason}};
  }
  if (status >= 200 && status < 300) return AiFailure{err::kAiInterrupted, "ai.interrupted", {reason}};
  return AiFailure{err::kAiUnreachable, "ai.unreachable", {host, reason}};
}

}  // namespace lectorin
