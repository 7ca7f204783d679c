/*
 * Turns the outcome of a request to the AI service into an error code, a message key and its
 * arguments. `classify_outcome` asks in a fixed order: stopped on purpose, failed at the proxy,
 * refused by HTTP status, broken in transport. The first that applies names the failure. Error
 * bodies are searched for a JSON message and otherwise stripped of markup, then masked and
 * shortened.
 */
#include "ai/upstream_errors.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "errors/api_error.h"
#include "settings/settings_store.h"
#include "text/utf8.h"

namespace lectorin {
namespace {

using nlohmann::json;

constexpr size_t kShownCharacters = 300;

// Runs of white space shrink to one space, and `last_space` starts true so that none leads the
// text. "<h1>Bad Gateway</h1><p>nginx</p>" gives "Bad Gateway nginx". A "<" that is never closed
// drops everything after it.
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

// Tries "error" as a string, "error.message", "message" and "detail", in that order. A body that
// did not parse is not an object and gives an empty string.
std::string message_in(const json& body) {
  if (!body.is_object()) return "";
  const json error = body.value("error", json());
  if (error.is_string()) return error.get<std::string>();
  if (error.is_object() && error.value("message", json()).is_string()) return error["message"].get<std::string>();
  if (body.value("message", json()).is_string()) return body["message"].get<std::string>();
  if (body.value("detail", json()).is_string()) return body["detail"].get<std::string>();
  return "";
}

// Steps from one leading byte to the next, so the cut falls between characters. The ellipsis comes
// on top of the limit.
std::string shorten(const std::string& text) {
  if (utf8_count(text) <= kShownCharacters) return text;
  size_t at = 0;
  for (size_t i = 0; i < kShownCharacters; ++i) at += utf8_sequence_length(static_cast<unsigned char>(text[at]));
  return text.substr(0, at) + "…";
}

// Only `text` is lower-cased, so `part` must be given in lower case.
bool contains_lower(const std::string& text, const std::string& part) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(part) != std::string::npos;
}

// An API's own error (JSON) about the model, as OpenAI, Ollama and vLLM give
// one; a web server's page for a wrong path is not.
bool names_a_model(const std::string& body) {
  json parsed = json::parse(body, nullptr, false);
  return parsed.is_object() && contains_lower(message_in(parsed), "model");
}

// The request went through a proxy that could not be reached, refused to
// carry it (407), or could not open the tunnel to the service.
bool proxy_failed(const UpstreamOutcome& outcome) {
  if (outcome.proxy.empty()) return false;
  if (outcome.status == 407) return true;
  // Timeouts are left to `classify_outcome`, which reports them as such with or without a proxy.
  if (outcome.curl_error.empty() || contains_lower(outcome.curl_error, "timeout") ||
      contains_lower(outcome.curl_error, "timed out")) {
    return false;
  }
  // Status 0 means no status line arrived. With any other status the error text must mention the
  // proxy or the tunnel, as "CONNECT tunnel failed, response 502" does.
  return outcome.status == 0 || contains_lower(outcome.curl_error, "proxy") ||
         contains_lower(outcome.curl_error, "connect tunnel");
}

}  // namespace

std::string scrub_secret(std::string text, const std::string& api_key) {
  // A very short key could match ordinary words in a message, so it is not searched for.
  if (api_key.size() < 8) return text;
  std::string mask = mask_api_key(api_key);
  // The search goes on behind the mask, so inserted text is not scanned again and the loop ends.
  for (size_t at = text.find(api_key); at != std::string::npos; at = text.find(api_key, at + mask.size())) {
    text.replace(at, api_key.size(), mask);
  }
  return text;
}

std::string upstream_error_text(const std::string& body, const std::string& api_key) {
  std::string text = message_in(json::parse(body, nullptr, false));
  if (text.empty()) text = strip_markup(body);
  // Masking comes first: a cut through the middle of the key would leave a piece that no longer
  // matches it.
  return shorten(scrub_secret(text, api_key));
}

std::optional<AiFailure> classify_outcome(const UpstreamOutcome& outcome, const std::string& host,
                                          const std::string& api_key) {
  if (outcome.aborted) return std::nullopt;
  long status = outcome.status;
  if (proxy_failed(outcome)) {
    // A 407 can come without a transport error, and then the status is the reason shown.
    std::string reason = outcome.curl_error.empty() ? std::to_string(status) : outcome.curl_error;
    return AiFailure{err::kAiUnreachable, "ai.proxyFailed", {outcome.proxy, host, scrub_secret(reason, api_key)}};
  }
  // An error status outranks a transport error, so a 500 whose body broke off is still reported as
  // a 500.
  if (status >= 400) {
    std::string text = upstream_error_text(outcome.error_body, api_key);
    std::string code = std::to_string(status);
    if (status == 401 || status == 403) return AiFailure{err::kAiUnauthorized, "ai.unauthorized", {code, text}};
    // A service names the model it cannot find; a wrong address answers with
    // some web server's "not found" page.
    if (status == 404 && names_a_model(outcome.error_body))
      return AiFailure{err::kAiNotFound, "ai.modelNotFound", {text}};
    if (status == 404) return AiFailure{err::kAiNotFound, "ai.addressNotFound", {text}};
    if (status == 429) return AiFailure{err::kAiRateLimited, "ai.rateLimited", {text}};
    return AiFailure{err::kAiUpstreamError, "ai.upstreamError", {code, text}};
  }
  if (outcome.curl_error.empty()) return std::nullopt;
  std::string reason = scrub_secret(outcome.curl_error, api_key);
  if (outcome.curl_error.find("Timeout") != std::string::npos ||
      outcome.curl_error.find("timed out") != std::string::npos) {
    return AiFailure{err::kAiTimeout, "ai.timeout", {host, reason}};
  }
  // The service had begun a successful answer before the transfer failed, so it was reachable.
  if (status >= 200 && status < 300) return AiFailure{err::kAiInterrupted, "ai.interrupted", {reason}};
  return AiFailure{err::kAiUnreachable, "ai.unreachable", {host, reason}};
}

}  // namespace lectorin
