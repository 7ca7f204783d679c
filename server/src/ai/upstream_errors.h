#pragma once
// What to tell the writer when the AI service fails.
#include <optional>
#include <string>
#include <vector>

#include "ai/upstream_request.h"

namespace lectorin {

struct AiFailure {
  std::string code;  // errCode
  std::string key;   // message key
  std::vector<std::string> args;
};

// The failure an upstream outcome stands for, or nothing when it succeeded
// (or was stopped on purpose). Texts from the service never carry the key.
std::optional<AiFailure> classify_outcome(const UpstreamOutcome& outcome, const std::string& host,
                                          const std::string& api_key);

// The readable part of an error body (JSON "error.message", "error", "message",
// or text without HTML tags), short, with the API key replaced by its mask.
std::string upstream_error_text(const std::string& body, const std::string& api_key);

// Replaces every occurrence of the key (when it is long enough to be one).
std::string scrub_secret(std::string text, const std::string& api_key);

}  // namespace lectorin
