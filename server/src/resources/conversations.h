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

// What a deletion takes the conversations of: a chapter (its own reviews and
// those of its paragraphs), a paragraph, or one version of a paragraph or attachment.
enum class ConversationsAbout { Chapter, Paragraph, Version };
// Deletes the document's conversations about the record `id` names. No checks:
// the caller deletes that record in the same transaction.
void delete_conversations_about(Store& s, const std::string& doc_id, ConversationsAbout about, const std::string& id);

}  // namespace lectorin
