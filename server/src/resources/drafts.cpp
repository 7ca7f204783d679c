/*
 * Saves, lists and deletes versions for any owner kind that a VersionTable describes, building
 * each query from the table and column names it holds. The owner row stores the id of its current
 * version; saving points it at the new one, and deleting the current one points it at the newest
 * left. The same rule for finding the current text is also handed out as an SQL fragment, so other
 * queries can use it inline.
 */
#include "resources/drafts.h"

#include <algorithm>

#include "errors/api_error.h"
#include "resources/conversations.h"
#include "resources/documents.h"
#include "resources/writing_stats.h"
#include "text/word_count.h"

namespace lectorin {
namespace {

// Joins fixed query pieces. Only names from a VersionTable belong here; ids and texts are bound as
// parameters.
std::string sql(const char* a, const char* b = "", const char* c = "", const char* d = "", const char* e = "") {
  return std::string(a) + b + c + d + e;
}

std::vector<std::string> version_ids(Store& s, const VersionTable& t, const std::string& owner_id) {
  // The rowid settles equal times in favour of the later insert, the same order
  // current_version_sql uses to pick the newest version.
  auto st = s.db.prepare(
      sql("SELECT id FROM ", t.drafts, " WHERE ", t.owner_column, " = ? ORDER BY time_created DESC, rowid DESC"));
  st.bind(1, owner_id);
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  return ids;
}

std::string current_of(Store& s, const VersionTable& t, const std::string& owner_id) {
  auto st = s.db.prepare(sql("SELECT current_draft_id FROM ", t.owners, " WHERE id = ?"));
  st.bind(1, owner_id);
  // An unknown owner gives "", the same answer as an owner with no current version.
  return st.step() ? st.text(0) : std::string();
}

void set_current(Store& s, const VersionTable& t, const std::string& owner_id, const std::string& draft_id) {
  s.db.prepare(sql("UPDATE ", t.owners, " SET current_draft_id = ? WHERE id = ?"))
      .bind(1, draft_id)
      .bind(2, owner_id)
      .run();
}

// The current version's `value`, else the newest version's, else `none`.
std::string current_version_sql(const VersionTable& t, const char* alias, const std::string& value, const char* none) {
  // A subquery that finds no row yields NULL, and COALESCE then moves on to the next choice. This
  // covers an owner whose current id is "" as well as one that has no versions.
  std::string drafts = t.drafts;
  std::string owner = alias;
  return "COALESCE((SELECT " + value + " FROM " + drafts + " WHERE id = " + owner + ".current_draft_id), " +
         "(SELECT " + value + " FROM " + drafts + " WHERE " + t.owner_column + " = " + owner +
         ".id ORDER BY time_created DESC, rowid DESC LIMIT 1), " + none + ")";
}

json version_by_id(Store& s, const VersionTable& t, const std::string& draft_id) {
  auto st = s.db.prepare(sql("SELECT id, content, time_created FROM ", t.drafts, " WHERE id = ?"));
  st.bind(1, draft_id);
  if (!st.step()) throw not_found("draft", draft_id);
  return json{{"id", st.text(0)}, {"content", st.text(1)}, {"timeCreated", st.text(2)}};
}

}  // namespace

std::vector<std::string> first_page_ids(const std::vector<std::string>& newest_first, const std::string& current,
                                        size_t limit) {
  auto position = std::find(newest_first.begin(), newest_first.end(), current);
  // With a limit of 6, a current version at index 4 gives 5 < 6 and the plain first page is
  // enough. At index 5 it gives 6 < 6, which fails, so the page is built below.
  bool current_early = current.empty() || position == newest_first.end() ||
                       static_cast<size_t>(position - newest_first.begin()) + 1 < limit;
  if (current_early) {
    size_t count = std::min(limit, newest_first.size());
    return {newest_first.begin(), newest_first.begin() + static_cast<std::ptrdiff_t>(count)};
  }
  std::vector<std::string> page;
  // Collects up to `limit` others and skips the current one. For v1 to v7 with v6 current and a
  // limit of 6 this gives v1 to v5 and v7, and v6 is added last, seven ids in all.
  for (const std::string& id : newest_first) {
    if (page.size() == limit) break;
    if (id != current) page.push_back(id);
  }
  page.push_back(current);
  return page;
}

json list_versions(Store& s, const VersionTable& t, const std::string& owner_id, std::optional<int64_t> limit) {
  // Refusing values below 1 here also keeps a negative number out of the cast to size_t.
  if (limit && *limit < 1) throw ApiError(err::kBadRequest, "field.badValue", {"limit", std::to_string(*limit)});
  std::vector<std::string> ids = version_ids(s, t, owner_id);
  if (limit) ids = first_page_ids(ids, current_of(s, t, owner_id), static_cast<size_t>(*limit));
  json out = json::array();
  for (const std::string& id : ids) out.push_back(version_by_id(s, t, id));
  return out;
}

json create_version(Store& s, const VersionTable& t, const std::string& doc_id, const std::string& owner_id,
                    const std::string& content) {
  auto words = static_cast<int64_t>(word_count(content));
  // Must run before the new version is stored and made current, because the old count is read from
  // the paragraph as it stands. Going from 10 words to 12 is recorded as the pair 10 and 12.
  if (t.counts_words) record_word_change(s, doc_id, paragraph_word_count(s, owner_id), words);
  std::string id = s.clock.new_id();
  s.db.prepare(sql("INSERT INTO ", t.drafts, " (id, ", t.owner_column, ", content, time_created) VALUES (?, ?, ?, ?)"))
      .bind(1, id)
      .bind(2, owner_id)
      .bind(3, content)
      .bind(4, s.clock.now())
      .run();
  // A paragraph's version keeps its count, so that totals never count texts.
  if (t.counts_words)
    s.db.prepare("UPDATE paragraph_drafts SET words = ? WHERE id = ?").bind(1, words).bind(2, id).run();
  // Comes after the insert, so the owner never points at a version that has no row yet.
  set_current(s, t, owner_id, id);
  touch_document(s, doc_id);
  return version_by_id(s, t, id);
}

void delete_version(Store& s, const VersionTable& t, const std::string& doc_id, const std::string& owner_id,
                    const std::string& draft_id) {
  // Checks the owner before the DELETE, which goes by version id alone.
  require_version(s, t, owner_id, draft_id);
  s.db.prepare(sql("DELETE FROM ", t.drafts, " WHERE id = ?")).bind(1, draft_id).run();
  delete_conversations_about(s, doc_id, ConversationsAbout::Version, draft_id);
  touch_document(s, doc_id);
  // Deleting a version that isn't current leaves the writer's choice as it was.
  if (current_of(s, t, owner_id) != draft_id) return;
  std::vector<std::string> remaining = version_ids(s, t, owner_id);
  // The ids come newest first, so the front one takes over; with none left, "" marks that there is
  // no current version.
  set_current(s, t, owner_id, remaining.empty() ? std::string() : remaining.front());
}

void require_version(Store& s, const VersionTable& t, const std::string& owner_id, const std::string& draft_id) {
  auto st = s.db.prepare(sql("SELECT ", t.owner_column, " FROM ", t.drafts, " WHERE id = ?"));
  st.bind(1, draft_id);
  if (!st.step()) throw not_found("draft", draft_id);
  // The version exists but belongs to another owner, which is reported apart from an unknown id.
  if (st.text(0) != owner_id) throw wrong_document("draft", draft_id);
}

std::string owner_text_sql(const VersionTable& t, const char* alias) {
  return current_version_sql(t, alias, "content", "''");
}

std::string paragraph_words_sql(const char* alias) {
  // The inner COALESCE counts the content of a version that has no stored count. Without it a NULL
  // would make the outer one skip the current version and answer with the newest version's count.
  return current_version_sql(kParagraphVersions, alias, "COALESCE(words, word_count(content))", "0");
}

std::optional<std::string> version_content(Store& s, const VersionTable& t, const std::string& draft_id) {
  auto st = s.db.prepare(sql("SELECT content FROM ", t.drafts, " WHERE id = ?"));
  st.bind(1, draft_id);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

}  // namespace lectorin
