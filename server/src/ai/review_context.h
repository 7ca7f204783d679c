#pragma once
// The text the AI editor reviews, rebuilt on the server from what is stored,
// with the same block labels and separators as the page's review context.
#include <optional>
#include <string>
#include <vector>

#include "resources/conversations.h"
#include "resources/store.h"

namespace lectorin {

inline constexpr size_t kDefaultContextBudget = 120000;  // characters

// Where the budget cut a block: the end that lost text, and how much.
struct ContextCut {
  bool at_start;
  size_t omitted;  // characters
};

// One block of the context, as the model reads it.
struct ContextBlock {
  std::string name;   // message key of the block's name for the writer ("context.before", …)
  std::string label;  // the line above the text ("[前面段落]"); empty for none
  std::string text;   // after any cut, its marker included
  std::optional<ContextCut> cut;
};

struct ReviewContext {
  std::vector<ContextBlock> blocks;  // in the order sent; empty blocks left out
  // The blocks joined as the model receives them.
  std::string text() const;
};

ReviewContext build_review_context(Store& s, const std::string& doc_id, const ConversationTarget& target,
                                   size_t budget = kDefaultContextBudget);

// The context every request of a conversation carries: what "ai.chat" sends
// and what "ai.context" shows, so the two can never differ.
ReviewContext conversation_context(Store& s, const std::string& doc_id, const std::string& conv_id, size_t budget);

// Keeps `keep` characters of the text, cutting at the start or the end, and
// puts a marker where the cut is. Never splits a character.
std::string shorten_text(const std::string& text, size_t keep, bool cut_start);

// A rough count of the tokens a model makes of the text: one per Chinese (or
// other non-ASCII) character, one per four ASCII characters. Tokenizers
// differ; this errs on the high side for Chinese.
size_t estimate_tokens(const std::string& text);

}  // namespace lectorin
