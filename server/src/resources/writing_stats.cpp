/*
 * Records how each change moved a document's count and turns those records into daily figures.
 * record_word_change writes a row stamped by the store's clock; document_stats sums such rows by
 * local day and adds the document's target and deadline. The total is counted afresh from the
 * current paragraph texts, not summed from the changes, so the two need not agree within a window.
 */
#include "resources/writing_stats.h"

#include "errors/api_error.h"
#include "resources/documents.h"
#include "resources/drafts.h"

namespace lectorin {
namespace {

// Inclusive. per_day returns a row for each day, so this also bounds the size of the reply.
constexpr int64_t kMaxDays = 366;

// The count of the current texts of the paragraphs `p` that `from_where`
// picks by one id.
int64_t paragraphs_word_count(Store& s, const char* from_where, const std::string& id) {
  // `from_where` is pasted into the SQL, so it must be fixed text that names the alias p and holds
  // one placeholder. Without paragraphs the sum is NULL, which COALESCE makes 0.
  auto st = s.db.prepare("SELECT COALESCE(SUM(" + paragraph_words_sql("p") + "), 0) " + from_where);
  st.bind(1, id);
  st.step();
  return st.integer(0);
}

// Every local calendar day of the window, with or without changes. Times are
// stored in UTC; 'localtime' turns them into the machine's days. Changes are
// read from a day before the window's first, whatever the zone's offset.
json per_day(Store& s, const std::string& doc_id, const std::string& now, int64_t days) {
  // n counts from 1 up to ?2, so 3 days means today and the two before it. Changes read from
  // before the window find no matching day and drop out in the LEFT JOIN.
  auto st = s.db.prepare(R"sql(
WITH RECURSIVE window_days(day, n) AS (
  SELECT date(?1, 'localtime'), 1
  UNION ALL SELECT date(day, '-1 day'), n + 1 FROM window_days WHERE n < ?2),
changes AS (
  SELECT date(time_created, 'localtime') AS day, SUM(added) AS added, SUM(removed) AS removed
  FROM word_changes
  WHERE document_id = ?3 AND time_created >= strftime('%Y-%m-%dT%H:%M:%fZ', ?1, printf('-%d days', ?2 + 1))
  GROUP BY 1)
SELECT window_days.day, COALESCE(changes.added, 0), COALESCE(changes.removed, 0)
FROM window_days LEFT JOIN changes ON changes.day = window_days.day
ORDER BY window_days.day)sql");
  st.bind(1, now).bind(2, days).bind(3, doc_id);
  json out = json::array();
  while (st.step()) out.push_back({{"date", st.text(0)}, {"added", st.integer(1)}, {"removed", st.integer(2)}});
  return out;
}

}  // namespace

// At most one of the two figures is nonzero: 5 to 3 stores removed 2. A rewrite that keeps the
// count leaves no row.
void record_word_change(Store& s, const std::string& doc_id, int64_t before, int64_t after) {
  if (before == after) return;
  int64_t added = after > before ? after - before : 0;
  int64_t removed = before > after ? before - after : 0;
  s.db.prepare("INSERT INTO word_changes (document_id, added, removed, time_created) VALUES (?, ?, ?, ?)")
      .bind(1, doc_id)
      .bind(2, added)
      .bind(3, removed)
      .bind(4, s.clock.now())
      .run();
}

json document_stats(Store& s, const std::string& doc_id, int64_t days) {
  if (days < 1 || days > kMaxDays) throw ApiError(err::kBadRequest, "field.badValue", {"days", std::to_string(days)});
  json document = get_document(s, doc_id);
  json days_list = per_day(s, doc_id, s.clock.now(), days);
  // The range check guarantees at least one day, and the ascending order puts today last. Read
  // here because days_list is moved away below.
  int64_t today = days_list.back()["added"];
  int64_t total = paragraphs_word_count(
      s, "FROM paragraphs p JOIN chapters c ON c.id = p.chapter_id WHERE c.document_id = ?", doc_id);
  return json{{"total", total},
              {"perDay", std::move(days_list)},
              {"target", document["target"]},
              {"deadline", document["deadline"]},
              {"today", today}};
}

int64_t chapter_word_count(Store& s, const std::string& chapter_id) {
  return paragraphs_word_count(s, "FROM paragraphs p WHERE p.chapter_id = ?", chapter_id);
}

int64_t paragraph_word_count(Store& s, const std::string& paragraph_id) {
  return paragraphs_word_count(s, "FROM paragraphs p WHERE p.id = ?", paragraph_id);
}

}  // namespace lectorin
