#pragma once
// The failures a call can answer with. Low in the tree on purpose: storage,
// settings, resources and the AI gateway throw them without knowing the HTTP
// face, which turns them into the envelope in one place.
#include <stdexcept>
#include <string>
#include <vector>

namespace lectorin {

// An action failure that the writer is meant to read. It names a message of
// the message table (translated at the edge) and the machine code sent as
// errCode. Caught once where the reply is made.
class ApiError : public std::runtime_error {
 public:
  ApiError(std::string code, std::string message_key, std::vector<std::string> args = {})
      : std::runtime_error(message_key), code_(std::move(code)), key_(std::move(message_key)), args_(std::move(args)) {}

  const std::string& code() const { return code_; }
  const std::string& key() const { return key_; }
  const std::vector<std::string>& args() const { return args_; }

 private:
  std::string code_;
  std::string key_;
  std::vector<std::string> args_;
};

// Every errCode the front end may meet (packages/client/core/rpc/errCodes.ts
// lists the same, and its test holds the two lists together).
namespace err {
// Calls and records.
inline const std::string kBadRequest = "BAD_REQUEST";
inline const std::string kUnknownAction = "UNKNOWN_ACTION";
inline const std::string kNotFound = "NOT_FOUND";
inline const std::string kWrongDocument = "WRONG_DOCUMENT";
inline const std::string kTooLarge = "TOO_LARGE";
inline const std::string kInvalidSetting = "INVALID_SETTING";
// Storage.
inline const std::string kDiskFull = "DISK_FULL";
inline const std::string kReadOnly = "READ_ONLY";
inline const std::string kStorage = "STORAGE_ERROR";
inline const std::string kStarting = "STARTING";
// A fault the server did not foresee.
inline const std::string kInternal = "INTERNAL";
// The AI editor, before its answer starts.
inline const std::string kAiBadBaseUrl = "AI_BAD_BASE_URL";
inline const std::string kAiNoModel = "AI_NO_MODEL";
inline const std::string kAiNoApiKey = "AI_NO_API_KEY";
inline const std::string kAiBusy = "AI_BUSY";
inline const std::string kAiUnauthorized = "AI_UNAUTHORIZED";
inline const std::string kAiNotFound = "AI_NOT_FOUND";
inline const std::string kAiRateLimited = "AI_RATE_LIMITED";
inline const std::string kAiUpstreamError = "AI_UPSTREAM_ERROR";
inline const std::string kAiTimeout = "AI_TIMEOUT";
inline const std::string kAiInterrupted = "AI_INTERRUPTED";
inline const std::string kAiUnreachable = "AI_UNREACHABLE";
inline const std::string kAiSaveFailed = "AI_SAVE_FAILED";
// The service finished without a word of answer.
inline const std::string kAiEmptyAnswer = "AI_EMPTY_ANSWER";
}  // namespace err

inline ApiError missing_field(const std::string& field) { return ApiError(err::kBadRequest, "field.missing", {field}); }
inline ApiError mistyped_field(const std::string& field, const std::string& type) {
  return ApiError(err::kBadRequest, "field.type", {field, type});
}
inline ApiError not_found(const std::string& what, const std::string& id) {
  return ApiError(err::kNotFound, "notFound." + what, {id});
}
inline ApiError wrong_document(const std::string& what, const std::string& id) {
  return ApiError(err::kWrongDocument, "wrongDocument." + what, {id});
}

}  // namespace lectorin
