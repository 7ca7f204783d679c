#pragma once
#include <optional>
#include <string>

#include "resources/store.h"

namespace lectorin {

struct ConversationTarget {
  std::string type;  // casual, attachment_review, chapter_review, paragraph_review
  std::string parent_id;
  std::string draft_id;    // "" when the target has no version
  std::string chapter_id;  // the paragraph's chapter, for paragraph reviews
};

json list_conversations(Store& s, const std::string& doc_id, const ConversationTarget& target);
json create_conversation(Store& s, const std::string& doc_id, ConversationTarget target);
void delete_conversation(Store& s, const std::string& doc_id, const std::string& conv_id);
// The stored target of a conversation of the document, or NOT_FOUND / WRONG_DOCUMENT.
ConversationTarget conversation_target(Store& s, const std::string& doc_id, const std::string& conv_id);

}  // namespace lectorin
