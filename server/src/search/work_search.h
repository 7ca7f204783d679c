#pragma once
// Finding and replacing a text across a whole work: every paragraph in
// reading order, then every attachment, in the versions the resource modules
// hand on. Replacing makes new versions; no stored version ever changes.
#include <optional>
#include <string>
#include <vector>

#include "resources/store.h"
#include "search/text_matcher.h"

namespace lectorin {

inline constexpr size_t kQueryLimit = 1000;  // UTF-16 code units, as the page counts
inline constexpr int kContextLength = 30;    // characters of context on each side of a hit

// BAD_REQUEST for an empty query or one over kQueryLimit.
void check_query(const std::string& query);

struct SearchRequest {
  std::string query;
  MatchOptions options;
  bool every_version = false;  // else each text's current version
  size_t limit = 500;          // hits listed; all are counted
};

// {hits, total, truncated}: each hit names its paragraph (with its chapter)
// or attachment type, its version, where the match is and its context.
json search_work(Store& s, const std::string& doc_id, const SearchRequest& request);

struct ReplaceRequest {
  std::string query;
  std::string replacement;  // put in literally
  MatchOptions options;
  // Only these current versions; all when absent. An id that is no current
  // version of the document refuses the whole call.
  std::optional<std::vector<std::string>> draft_ids;
};

// Replaces every match in the current versions, one new (current) version per
// text changed, and answers {replaced, versions}. Nothing is written unless
// every text can take its replacement (TOO_LARGE otherwise); the caller's
// transaction makes the writing all or nothing.
json replace_in_work(Store& s, const std::string& doc_id, const ReplaceRequest& request);

}  // namespace lectorin
