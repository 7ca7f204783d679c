/*
 * Keeps the attachments of a document, which callers address by document and type rather than by
 * row id. Reads turn rows into JSON; writes first check the document, the type or the version,
 * then change the row and call touch_document. ensure_attachment creates a row on demand, while
 * set_attachment_draft expects it to exist already.
 */
#include "resources/attachments.h"

#include "errors/api_error.h"
#include "resources/documents.h"
#include "resources/drafts.h"
#include "resources/templates.h"

namespace lectorin {
namespace {

// attachment_row reads these columns by index, so the two must change together.
constexpr const char* kColumns = "SELECT id, type, name, current_draft_id, time_created FROM attachments";

json attachment_row(const Statement& st) {
  return json{{"id", st.text(0)},
              {"type", st.text(1)},
              {"name", st.text(2)},
              {"currentDraftId", st.text(3)},
              {"timeCreated", st.text(4)}};
}

// Returns a JSON null when there is no such row, which ensure_attachment tells apart from a found
// one.
json find_attachment(Store& s, const std::string& doc_id, const std::string& type) {
  auto st = s.db.prepare(std::string(kColumns) + " WHERE document_id = ? AND type = ?");
  st.bind(1, doc_id).bind(2, type);
  if (!st.step()) return nullptr;
  return attachment_row(st);
}

}  // namespace

json list_attachments(Store& s, const std::string& doc_id) {
  require_document(s, doc_id);
  auto st = s.db.prepare(std::string(kColumns) + " WHERE document_id = ? ORDER BY rowid");
  st.bind(1, doc_id);
  json out = json::array();
  while (st.step()) out.push_back(attachment_row(st));
  return out;
}

json ensure_attachment(Store& s, const std::string& doc_id, const std::string& type) {
  const json& tmpl = template_or_novel(document_template_id(s, doc_id));
  if (!template_has_attachment(tmpl, type)) throw ApiError(err::kBadRequest, "attachment.typeNotInTemplate", {type});
  json held = find_attachment(s, doc_id, type);
  // An existing attachment is returned as it is, without touching the document, so repeated calls
  // change nothing.
  if (!held.is_null()) return held;
  s.db.prepare("INSERT INTO attachments (id, document_id, type, time_created) VALUES (?, ?, ?, ?)")
      .bind(1, s.clock.new_id())
      .bind(2, doc_id)
      .bind(3, type)
      .bind(4, s.clock.now())
      .run();
  touch_document(s, doc_id);
  // Read back rather than built here, so the result also has the columns the INSERT leaves to the
  // table's defaults, name and currentDraftId.
  return find_attachment(s, doc_id, type);
}

void set_attachment_draft(Store& s, const std::string& doc_id, const std::string& type, const std::string& draft_id) {
  std::string id = attachment_id(s, doc_id, type);
  // An empty draft_id clears the current version and needs no check. Otherwise the version must
  // belong to this attachment's row id, not its type, and a failed check throws before anything is
  // written.
  if (!draft_id.empty()) require_version(s, kAttachmentVersions, id, draft_id);
  s.db.prepare("UPDATE attachments SET current_draft_id = ? WHERE id = ?").bind(1, draft_id).bind(2, id).run();
  touch_document(s, doc_id);
}

std::string attachment_id(Store& s, const std::string& doc_id, const std::string& type) {
  require_document(s, doc_id);
  auto st = s.db.prepare("SELECT id FROM attachments WHERE document_id = ? AND type = ?");
  st.bind(1, doc_id).bind(2, type);
  if (!st.step()) throw not_found("attachment", type);
  return st.text(0);
}

std::string attachment_text(Store& s, const std::string& doc_id, const std::string& type) {
  // "a" is the alias under which owner_text_sql refers to the attachments row, so it must match
  // the FROM clause.
  auto st = s.db.prepare("SELECT " + owner_text_sql(kAttachmentVersions, "a") +
                         " FROM attachments a WHERE a.document_id = ? AND a.type = ?");
  st.bind(1, doc_id).bind(2, type);
  return st.step() ? st.text(0) : std::string();
}

}  // namespace lectorin
