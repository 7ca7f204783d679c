/*
 * Manages the paragraphs of a chapter and reads their texts. The functions that take a document id
 * first check that the chapter or paragraph belongs to it, then work by id alone, and those that
 * change something touch the document at the end. The text readers skip these checks and share one
 * query builder, which takes the text from the paragraph's versions, since the paragraph row
 * itself holds only the id of the current one.
 */
#include "resources/paragraphs.h"

#include "errors/api_error.h"
#include "resources/chapters.h"
#include "resources/conversations.h"
#include "resources/documents.h"
#include "resources/drafts.h"
#include "resources/ordering.h"
#include "resources/writing_stats.h"

namespace lectorin {
namespace {

// The column order is the one paragraph_row reads by index.
constexpr const char* kColumns = "SELECT id, chapter_id, name, current_draft_id, time_created FROM paragraphs";

json paragraph_row(const Statement& st) {
  return json{{"id", st.text(0)},
              {"chapterId", st.text(1)},
              {"name", st.text(2)},
              {"currentDraftId", st.text(3)},
              {"timeCreated", st.text(4)}};
}

// The paragraph's text and the rest of the query, over paragraphs as "p".
Statement text_query(Store& s, const char* rest) {
  // `rest` must refer to the table as p, the alias the text expression is built for. Its
  // parameters are numbered from 1, as the expression adds none.
  return s.db.prepare("SELECT " + owner_text_sql(kParagraphVersions, "p") + " FROM paragraphs p " + rest);
}

// Expects a statement with its parameters already bound, and keeps the order of its rows.
std::vector<std::string> all_texts(Statement& st) {
  std::vector<std::string> texts;
  while (st.step()) texts.push_back(st.text(0));
  return texts;
}

json get_paragraph(Store& s, const std::string& paragraph_id) {
  auto st = s.db.prepare(std::string(kColumns) + " WHERE id = ?");
  st.bind(1, paragraph_id);
  if (!st.step()) throw not_found("paragraph", paragraph_id);
  return paragraph_row(st);
}

}  // namespace

void require_paragraph(Store& s, const std::string& doc_id, const std::string& chapter_id,
                       const std::string& paragraph_id) {
  // Settles the document and chapter first, so the paragraph only has to be compared with the
  // chapter.
  require_chapter(s, doc_id, chapter_id);
  auto st = s.db.prepare("SELECT chapter_id FROM paragraphs WHERE id = ?");
  st.bind(1, paragraph_id);
  if (!st.step()) throw not_found("paragraph", paragraph_id);
  if (st.text(0) != chapter_id) throw wrong_document("paragraph", paragraph_id);
}

std::string paragraph_chapter(Store& s, const std::string& doc_id, const std::string& paragraph_id) {
  // An unknown document is reported as such before the paragraph is looked up.
  require_document(s, doc_id);
  auto st = s.db.prepare("SELECT chapter_id FROM paragraphs WHERE id = ?");
  st.bind(1, paragraph_id);
  if (!st.step()) throw not_found("paragraph", paragraph_id);
  std::string chapter_id = st.text(0);
  // The paragraph row doesn't name its document, so the link is followed through its chapter.
  if (chapter_document(s, chapter_id) != doc_id) throw wrong_document("paragraph", paragraph_id);
  return chapter_id;
}

std::vector<std::string> paragraph_texts(Store& s, const std::string& chapter_id) {
  auto st = text_query(s, "WHERE p.chapter_id = ? ORDER BY p.position, p.rowid");
  st.bind(1, chapter_id);
  return all_texts(st);
}

std::vector<std::string> paragraph_texts_before(Store& s, const std::string& chapter_id,
                                                const std::string& paragraph_id) {
  // Positions are compared, so the paragraph itself is left out. For an unknown paragraph the
  // subquery is NULL, no row passes the comparison, and the result is empty.
  auto st = text_query(s,
                       "WHERE p.chapter_id = ? AND p.position < (SELECT position FROM paragraphs WHERE id = ?)"
                       " ORDER BY p.position, p.rowid");
  st.bind(1, chapter_id).bind(2, paragraph_id);
  return all_texts(st);
}

std::string paragraph_text(Store& s, const std::string& paragraph_id) {
  auto st = text_query(s, "WHERE p.id = ?");
  st.bind(1, paragraph_id);
  return st.step() ? st.text(0) : std::string();
}

json list_paragraphs(Store& s, const std::string& doc_id, const std::string& chapter_id) {
  // Without this check an unknown chapter would look like one with no paragraphs, and a chapter of
  // another document would be listed.
  require_chapter(s, doc_id, chapter_id);
  auto st = s.db.prepare(std::string(kColumns) + " WHERE chapter_id = ? ORDER BY position, rowid");
  st.bind(1, chapter_id);
  json out = json::array();
  while (st.step()) out.push_back(paragraph_row(st));
  return out;
}

json create_paragraph(Store& s, const std::string& doc_id, const std::string& chapter_id, const std::string& name) {
  require_chapter(s, doc_id, chapter_id);
  std::string id = s.clock.new_id();
  auto st =
      s.db.prepare("INSERT INTO paragraphs (id, chapter_id, name, position, time_created) VALUES (?, ?, ?, ?, ?)");
  st.bind(1, id).bind(2, chapter_id).bind(3, name);
  // The position is worked out before the INSERT runs, so the new row isn't counted: a chapter
  // with positions 0 to 2 gives 3.
  st.bind(4, next_position(s, "paragraphs", "chapter_id", chapter_id)).bind(5, s.clock.now()).run();
  touch_document(s, doc_id);
  return get_paragraph(s, id);
}

json update_paragraph(Store& s, const std::string& doc_id, const std::string& chapter_id,
                      const std::string& paragraph_id, const std::optional<std::string>& current_draft_id,
                      const std::optional<std::string>& name) {
  require_paragraph(s, doc_id, chapter_id, paragraph_id);
  // At least one of the two must be given; an empty string counts as given.
  if (!current_draft_id && !name) throw missing_field("currentDraftId / name");
  if (current_draft_id) {
    // An empty id clears the choice and has no version to check. The paragraph's text is then that
    // of its newest version, by the rule in owner_text_sql. Any other id must be a version of this
    // very paragraph.
    if (!current_draft_id->empty()) require_paragraph_draft(s, paragraph_id, *current_draft_id);
    s.db.prepare("UPDATE paragraphs SET current_draft_id = ? WHERE id = ?")
        .bind(1, *current_draft_id)
        .bind(2, paragraph_id)
        .run();
  }
  if (name) s.db.prepare("UPDATE paragraphs SET name = ? WHERE id = ?").bind(1, *name).bind(2, paragraph_id).run();
  touch_document(s, doc_id);
  return get_paragraph(s, paragraph_id);
}

void delete_paragraph(Store& s, const std::string& doc_id, const std::string& chapter_id,
                      const std::string& paragraph_id) {
  require_paragraph(s, doc_id, chapter_id, paragraph_id);
  delete_conversations_about(s, doc_id, ConversationsAbout::Paragraph, paragraph_id);
  // The count has to be read while the paragraph still exists. A paragraph of 40 words is recorded
  // as going from 40 to 0, so its loss shows in the writing figures.
  record_word_change(s, doc_id, paragraph_word_count(s, paragraph_id), 0);
  s.db.prepare("DELETE FROM paragraphs WHERE id = ?").bind(1, paragraph_id).run();
  touch_document(s, doc_id);
}

void reorder_paragraphs(Store& s, const std::string& doc_id, const std::string& chapter_id,
                        const std::vector<std::string>& order) {
  require_chapter(s, doc_id, chapter_id);
  // Refuses a list that leaves out, repeats or adds a paragraph, before any position is written.
  store_order(s, "paragraphs", "chapter_id", chapter_id, order);
  touch_document(s, doc_id);
}

}  // namespace lectorin
