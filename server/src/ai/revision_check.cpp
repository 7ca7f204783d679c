/*
 * Collects the reviewed version, the present text and the review's answer for one conversation.
 * The conversation's target comes first, since its type decides which version table and which text
 * are read.
 */
#include "ai/revision_check.h"

#include "errors/api_error.h"
#include "resources/attachments.h"
#include "resources/conversations.h"
#include "resources/drafts.h"
#include "resources/paragraphs.h"
#include "resources/turns.h"

namespace lectorin {

RevisionMaterial revision_material(Store& s, const std::string& doc_id, const std::string& conv_id) {
  ConversationTarget target = conversation_target(s, doc_id, conv_id);
  bool paragraph = target.type == "paragraph_review";
  // A conversation of another type, or one without a version id, has nothing to compare.
  if ((!paragraph && target.type != "attachment_review") || target.draft_id.empty()) {
    throw ApiError(err::kBadRequest, "revision.noVersion");
  }
  const VersionTable& table = paragraph ? kParagraphVersions : kAttachmentVersions;
  std::optional<std::string> reviewed = version_content(s, table, target.draft_id);
  if (!reviewed) throw ApiError(err::kBadRequest, "revision.noVersion");
  std::string current = paragraph ? paragraph_text(s, target.parent_id) : attachment_text(s, doc_id, target.parent_id);
  // Tested before the answer is looked up, so an unchanged text is reported even when the review
  // has no answer either.
  if (current == *reviewed) throw ApiError(err::kBadRequest, "revision.unchanged");
  std::optional<std::string> review = review_answer(s, conv_id);
  if (!review) throw ApiError(err::kBadRequest, "revision.noReview");
  return RevisionMaterial{*reviewed, current, *review};
}

}  // namespace lectorin
