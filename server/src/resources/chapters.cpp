#include "resources/chapters.h"

#include "errors/api_error.h"
#include "resources/documents.h"
#include "resources/ordering.h"

namespace lectorin {
namespace {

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

void require_chapter(Store& s, const std::string& doc_id, const std::string& chapter_id) {
  require_document(s, doc_id);
  auto st = s.db.prepare("SELECT document_id FROM chapters WHERE id = ?");
  st.bind(1, chapter_id);
  if (!st.step()) throw not_found("chapter", chapter_id);
  if (st.text(0) != doc_id) throw wrong_document("chapter", chapter_id);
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
  if (title) s.db.prepare("UPDATE chapters SET title = ? WHERE id = ?").bind(1, *title).bind(2, chapter_id).run();
  touch_document(s, doc_id);
  return get_chapter(s, chapter_id);
}

void delete_chapter(Store& s, const std::string& doc_id, const std::string& chapter_id) {
  require_chapter(s, doc_id, chapter_id);
  // The chapter's conversations and those of its paragraphs go with it.
  s.db.prepare(
          "DELETE FROM conversations WHERE document_id = ? AND ((type = 'chapter_review' AND parent_id = ?) OR "
          "(type = 'paragraph_review' AND chapter_id = ?))")
      .bind(1, doc_id)
      .bind(2, chapter_id)
      .bind(3, chapter_id)
      .run();
  s.db.prepare("DELETE FROM chapters WHERE id = ?").bind(1, chapter_id).run();
  touch_document(s, doc_id);
}

void reorder_chapters(Store& s, const std::string& doc_id, const std::vector<std::string>& order) {
  require_document(s, doc_id);
  store_order(s, "chapters", "document_id", doc_id, order);
  touch_document(s, doc_id);
}

}  // namespace lectorin
