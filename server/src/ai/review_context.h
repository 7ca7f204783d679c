#pragma once
// The text the AI editor reviews, rebuilt on the server from what is stored,
// with the same block labels and separators as the page's review context.
#include <string>

#include "resources/conversations.h"
#include "resources/store.h"

namespace lectorin {

inline constexpr size_t kDefaultContextBudget = 120000;  // characters

std::string build_review_context(Store& s, const std::string& doc_id, const ConversationTarget& target,
                                 size_t budget = kDefaultContextBudget);

// Keeps `keep` characters of the text, cutting at the start or the end, and
// puts a marker where the cut is. Never splits a character.
std::string shorten_text(const std::string& text, size_t keep, bool cut_start);

}  // namespace lectorin
