/*
 * Stores conversations, each tied to a target: a type, a parent, and for some types a version or a
 * chapter. Creation checks the type, then lets check_target verify the target and normalize its
 * fields before the row is inserted. Listing matches those stored fields exactly, so the
 * normalized form decides what a later query finds. Deletion works on one conversation by id, or
 * on all those about a record that is going away.
 */
#include "resources/conversations.h"

#include <array>

#include "errors/api_error.h"
#include "resources/attachments.h"
#include "resources/chapters.h"
#include "resources/documents.h"
#include "resources/drafts.h"
#include "resources/paragraphs.h"

namespace lectorin {
namespace {

constexpr std::array<const char*, 4> kTypes = {"casual", "attachment_review", "chapter_review", "paragraph_review"};

// The readers use these columns by index. document_id comes last, at index 6, where
// conversation_target compares it; conversation_row leaves it out of the JSON.
constexpr const char* kColumns =
    "SELECT id, type, parent_id, draft_id, chapter_id, time_created, document_id FROM conversations";

json conversation_row(const Statement& st) {
  return json{{"id", st.text(0)},      {"type", st.text(1)},      {"parentId", st.text(2)},
              {"draftId", st.text(3)}, {"chapterId", st.text(4)}, {"timeCreated", st.text(5)}};
}

// Which conversations are about a record; ?2 is its id.
const char* about_condition(ConversationsAbout about) {
  // Paragraph reviews carry their chapter's id, so deleting a chapter finds them without looking
  // at the paragraphs. The version case needs no type, since only paragraph and attachment reviews
  // keep a draft_id.
  switch (about) {
    case ConversationsAbout::Chapter:
      return "(type = 'chapter_review' AND parent_id = ?2) OR (type = 'paragraph_review' AND chapter_id = ?2)";
    case ConversationsAbout::Paragraph:
      return "type = 'paragraph_review' AND parent_id = ?2";
    case ConversationsAbout::Version:
      return "draft_id = ?2";
  }
  // A false condition: a value outside the enum deletes nothing.
  return "0";
}

void require_type(const std::string& type) {
  for (const char* known : kTypes) {
    if (type == known) return;
  }
  throw ApiError(err::kBadRequest, "conversation.badType", {type});
}

// A conversation must be about something that exists in this document.
void check_target(Store& s, const std::string& doc_id, ConversationTarget& target) {
  // Besides checking, this overwrites fields of `target`. The chapter of a paragraph review is
  // looked up, whatever the caller sent, and fields that a type does not use are emptied so that
  // they are not stored.
  if (target.type == "paragraph_review") {
    target.chapter_id = paragraph_chapter(s, doc_id, target.parent_id);
    if (!target.draft_id.empty()) require_version(s, kParagraphVersions, target.parent_id, target.draft_id);
    return;
  }
  target.chapter_id.clear();
  if (target.type == "chapter_review") {
    require_chapter(s, doc_id, target.parent_id);
    target.draft_id.clear();
  } else if (target.type == "attachment_review") {
    // For an attachment review parent_id holds the attachment's type, not its row id, so the id is
    // looked up for the version check.
    std::string id = attachment_id(s, doc_id, target.parent_id);
    if (!target.draft_id.empty()) require_version(s, kAttachmentVersions, id, target.draft_id);
  } else {
    target.draft_id.clear();
  }
}

}  // namespace

json list_conversations(Store& s, const std::string& doc_id, const ConversationTarget& target) {
  require_document(s, doc_id);
  require_type(target.type);
  auto st = s.db.prepare(std::string(kColumns) +
                         " WHERE document_id = ? AND parent_id = ? AND type = ? AND draft_id = ?"
                         " ORDER BY time_created DESC, rowid DESC");
  // All four fields must match. An empty draft_id therefore finds only conversations stored
  // without a version, not those of every version.
  st.bind(1, doc_id).bind(2, target.parent_id).bind(3, target.type).bind(4, target.draft_id);
  json out = json::array();
  while (st.step()) out.push_back(conversation_row(st));
  return out;
}

// `target` is taken by value because check_target changes it, and the changed copy is what gets
// stored.
json create_conversation(Store& s, const std::string& doc_id, ConversationTarget target) {
  require_document(s, doc_id);
  require_type(target.type);
  check_target(s, doc_id, target);
  std::string id = s.clock.new_id();
  s.db.prepare(
          "INSERT INTO conversations (id, document_id, type, parent_id, draft_id, chapter_id, time_created) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind(1, id)
      .bind(2, doc_id)
      .bind(3, target.type)
      .bind(4, target.parent_id)
      .bind(5, target.draft_id)
      .bind(6, target.chapter_id)
      .bind(7, s.clock.now())
      .run();
  touch_document(s, doc_id);
  auto st = s.db.prepare(std::string(kColumns) + " WHERE id = ?");
  st.bind(1, id);
  st.step();
  return conversation_row(st);
}

void delete_conversation(Store& s, const std::string& doc_id, const std::string& conv_id) {
  // Called for its checks alone: it throws unless the conversation exists and belongs to this
  // document.
  conversation_target(s, doc_id, conv_id);
  s.db.prepare("DELETE FROM conversations WHERE id = ?").bind(1, conv_id).run();
  touch_document(s, doc_id);
}

void delete_conversations_about(Store& s, const std::string& doc_id, ConversationsAbout about, const std::string& id) {
  // The parentheses matter: the chapter condition contains an OR, and without them its second half
  // would escape the document_id filter. Numbered parameters let that condition use ?2 twice with
  // a single bind.
  s.db.prepare(std::string("DELETE FROM conversations WHERE document_id = ?1 AND (") + about_condition(about) + ")")
      .bind(1, doc_id)
      .bind(2, id)
      .run();
}

ConversationTarget conversation_target(Store& s, const std::string& doc_id, const std::string& conv_id) {
  require_document(s, doc_id);
  auto st = s.db.prepare(std::string(kColumns) + " WHERE id = ?");
  st.bind(1, conv_id);
  if (!st.step()) throw not_found("conversation", conv_id);
  // The query looks up the id alone, so that a conversation of another document can be told apart
  // from one that does not exist.
  if (st.text(6) != doc_id) throw wrong_document("conversation", conv_id);
  return ConversationTarget{st.text(1), st.text(2), st.text(3), st.text(4)};
}

}  // namespace lectorin
