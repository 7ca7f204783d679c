/*
 * Stores the chapters of a document and their order. Calls that name a chapter go through
 * require_chapter before they write, and those that work on the whole list check only the
 * document. Each change ends with touch_document, and create and update then return the row as
 * read back from the database. Deleting a chapter also removes the conversations about it and
 * records the words lost.
 */
#include "resources/chapters.h"

#include "errors/api_error.h"
#include "resources/conversations.h"
#include "resources/documents.h"
#include "resources/ordering.h"
#include "resources/writing_stats.h"

namespace lectorin {
namespace {

// Relies on the column order id, title, time_created, which get_chapter and list_chapters both
// select.
json chapter_row(const Statement& st) {
  return json{{"id", st.text(0)}, {"title", st.text(1)}, {"timeCreated", st.text(2)}};
}

json get_chapter(Store& s, const std::string& chapter_id) {
  auto st = s.db.prepare("SELECT id, title, time_created FROM chapters WHERE id = ?");
  st.bind(1, chapter_id);
  if (!st.step()) throw not_found("chapter", chapter_id);
  return chapter_row(st);
}

}  // namespace

std::string chapter_document(Store& s, const std::string& chapter_id) {
  auto st = s.db.prepare("SELECT document_id FROM chapters WHERE id = ?");
  st.bind(1, chapter_id);
  return st.step() ? st.text(0) : std::string();
}

// The document is checked first, so an unknown document is reported as such even when the chapter
// is unknown too. The empty owner has to be tested before the comparison, or an unknown chapter
// would be reported as one of another document.
void require_chapter(Store& s, const std::string& doc_id, const std::string& chapter_id) {
  require_document(s, doc_id);
  std::string owner = chapter_document(s, chapter_id);
  if (owner.empty()) throw not_found("chapter", chapter_id);
  if (owner != doc_id) throw wrong_document("chapter", chapter_id);
}

std::vector<ChapterHeading> chapter_headings(Store& s, const std::string& doc_id) {
  // rowid settles equal positions, so the order stays stable; list_chapters sorts the same way and
  // the two should stay in step.
  auto st = s.db.prepare("SELECT id, title FROM chapters WHERE document_id = ? ORDER BY position, rowid");
  st.bind(1, doc_id);
  std::vector<ChapterHeading> headings;
  while (st.step()) headings.push_back({st.text(0), st.text(1)});
  return headings;
}

json list_chapters(Store& s, const std::string& doc_id) {
  require_document(s, doc_id);
  auto st = s.db.prepare("SELECT id, title, time_created FROM chapters WHERE document_id = ? ORDER BY position, rowid");
  st.bind(1, doc_id);
  json out = json::array();
  while (st.step()) out.push_back(chapter_row(st));
  return out;
}

json create_chapter(Store& s, const std::string& doc_id, const std::string& title) {
  require_document(s, doc_id);
  std::string id = s.clock.new_id();
  auto st =
      s.db.prepare("INSERT INTO chapters (id, document_id, title, position, time_created) VALUES (?, ?, ?, ?, ?)");
  st.bind(1, id).bind(2, doc_id).bind(3, title);
  st.bind(4, next_position(s, "chapters", "document_id", doc_id)).bind(5, s.clock.now()).run();
  touch_document(s, doc_id);
  return get_chapter(s, id);
}

json update_chapter(Store& s, const std::string& doc_id, const std::string& chapter_id,
                    const std::optional<std::string>& title) {
  require_chapter(s, doc_id, chapter_id);
  // No title leaves the old one, while an empty string is stored as the new title. The document is
  // touched in both cases.
  if (title) s.db.prepare("UPDATE chapters SET title = ? WHERE id = ?").bind(1, *title).bind(2, chapter_id).run();
  touch_document(s, doc_id);
  return get_chapter(s, chapter_id);
}

void delete_chapter(Store& s, const std::string& doc_id, const std::string& chapter_id) {
  require_chapter(s, doc_id, chapter_id);
  delete_conversations_about(s, doc_id, ConversationsAbout::Chapter, chapter_id);
  // The words must be counted while the chapter still exists. A chapter of 1200 words is recorded
  // as a change from 1200 to 0.
  record_word_change(s, doc_id, chapter_word_count(s, chapter_id), 0);
  s.db.prepare("DELETE FROM chapters WHERE id = ?").bind(1, chapter_id).run();
  touch_document(s, doc_id);
}

void reorder_chapters(Store& s, const std::string& doc_id, const std::vector<std::string>& order) {
  require_document(s, doc_id);
  // Only the document has been checked here; the ids in `order` go to store_order as they came.
  store_order(s, "chapters", "document_id", doc_id, order);
  touch_document(s, doc_id);
}

}  // namespace lectorin
