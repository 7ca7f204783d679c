/*
 * Keeps the documents table: rows are read as JSON and created, changed or deleted by id. Whatever
 * returns a document uses one column list and one row reader, and create and update finish by
 * reading the row back, so their answers have the same shape as a plain read. Update and the other
 * resource modules call touch_document after a change, and that time decides the order of the
 * list.
 */
#include "resources/documents.h"

#include "errors/api_error.h"
#include "resources/templates.h"

namespace lectorin {
namespace {

// document_row reads these columns by index, so the two must change together. Callers append their
// own WHERE or ORDER BY.
constexpr const char* kColumns =
    "SELECT id, title, description, template_id, time_created, time_updated, target, deadline FROM documents";
constexpr int64_t kMaxTarget = 1000000000;

json document_row(const Statement& st) {
  return json{{"id", st.text(0)},
              {"title", st.text(1)},
              {"description", st.text(2)},
              {"templateId", st.text(3)},
              {"timeCreated", st.text(4)},
              {"timeUpdated", st.text(5)},
              {"target", st.is_null(6) ? json(nullptr) : json(st.integer(6))},
              {"deadline", st.is_null(7) ? json(nullptr) : json(st.text(7))}};
}

// Sets a column that null clears.
template <class Value>
void set_nullable(Store& s, const char* sql, const std::string& doc_id, const std::optional<Value>& value) {
  // The value is bound as a parameter 1 in both branches, so one UPDATE serves for setting and for
  // clearing.
  auto st = s.db.prepare(sql);
  if (value) {
    st.bind(1, *value);
  } else {
    st.bind_null(1);
  }
  st.bind(2, doc_id).run();
}

// The outer optional says whether the field was given, the inner one whether it holds a value. A
// null goal therefore passes both checks and goes on to clear the column, while a target of 0 is
// refused.
void check_goal(const DocumentChanges& changes) {
  if (changes.target && *changes.target && (**changes.target < 1 || **changes.target > kMaxTarget)) {
    throw ApiError(err::kBadRequest, "field.badValue", {"target", std::to_string(**changes.target)});
  }
  if (changes.deadline && *changes.deadline && !is_calendar_date(**changes.deadline)) {
    throw ApiError(err::kBadRequest, "field.badValue", {"deadline", **changes.deadline});
  }
}

}  // namespace

json list_documents(Store& s) {
  // Documents changed at the same recorded time come out with the later inserted one first.
  auto st = s.db.prepare(std::string(kColumns) + " ORDER BY time_updated DESC, rowid DESC");
  json out = json::array();
  while (st.step()) out.push_back(document_row(st));
  return out;
}

int64_t count_documents(Store& s) {
  auto st = s.db.prepare("SELECT count(*) FROM documents");
  st.step();
  return st.integer(0);
}

std::optional<int64_t> count_documents_in(const std::filesystem::path& database_file) {
  std::error_code ignored;
  // The overload with an error code reports a missing or unreachable path as false instead of
  // throwing, so it ends as nullopt too.
  if (!std::filesystem::is_regular_file(database_file, ignored)) return std::nullopt;
  try {
    std::unique_ptr<Database> db = Database::look_into(database_file);
    auto st = db->prepare("SELECT count(*) FROM documents");
    if (!st.step()) return std::nullopt;
    return st.integer(0);
  } catch (const StorageError&) {
    return std::nullopt;  // not ours, damaged, or unreadable: nothing to tell
  }
}

json get_document(Store& s, const std::string& doc_id) {
  auto st = s.db.prepare(std::string(kColumns) + " WHERE id = ?");
  st.bind(1, doc_id);
  if (!st.step()) throw not_found("document", doc_id);
  return document_row(st);
}

json create_document(Store& s, const std::string& title, const std::string& description,
                     const std::string& template_id) {
  // An empty template id means "novel"; the stored row always names a template that find_template
  // knew at creation.
  std::string tmpl = template_id.empty() ? "novel" : template_id;
  if (!find_template(tmpl)) throw not_found("template", tmpl);
  std::string id = s.clock.new_id();
  std::string now = s.clock.now();
  auto st = s.db.prepare(
      "INSERT INTO documents (id, title, description, template_id, time_created, time_updated) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  st.bind(1, id).bind(2, title).bind(3, description).bind(4, tmpl).bind(5, now).bind(6, now).run();
  return get_document(s, id);
}

json update_document(Store& s, const std::string& doc_id, const DocumentChanges& changes) {
  require_document(s, doc_id);
  // Both goal fields are checked before the first UPDATE, so a bad deadline doesn't leave a new
  // title behind.
  check_goal(changes);
  const auto& [title, description, target, deadline] = changes;
  if (title) s.db.prepare("UPDATE documents SET title = ? WHERE id = ?").bind(1, *title).bind(2, doc_id).run();
  if (description) {
    s.db.prepare("UPDATE documents SET description = ? WHERE id = ?").bind(1, *description).bind(2, doc_id).run();
  }
  if (target) set_nullable(s, "UPDATE documents SET target = ? WHERE id = ?", doc_id, *target);
  if (deadline) set_nullable(s, "UPDATE documents SET deadline = ? WHERE id = ?", doc_id, *deadline);
  // Runs even when no field was given, so an empty change still moves the document up the list.
  touch_document(s, doc_id);
  return get_document(s, doc_id);
}

void delete_document(Store& s, const std::string& doc_id) {
  require_document(s, doc_id);
  s.db.prepare("DELETE FROM documents WHERE id = ?").bind(1, doc_id).run();
}

bool is_calendar_date(const std::string& text) {
  // The length is tested first, which keeps the fixed indexes below inside the string.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // With only digits in these places, std::stoi can neither throw nor read a sign.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  int year = std::stoi(text.substr(0, 4));
  int month = std::stoi(text.substr(5, 2));
  int day = std::stoi(text.substr(8, 2));
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be in range before it indexes kDays.
  if (month < 1 || month > 12 || day < 1) return false;
  // For 2024-02-29 the limit is 28 + 1 and the day passes; for 2023-02-29 it is 28 and the day is
  // refused.
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The lookup already throws for an unknown id, so its result is dropped.
void require_document(Store& s, const std::string& doc_id) { document_template_id(s, doc_id); }

std::string document_template_id(Store& s, const std::string& doc_id) {
  auto st = s.db.prepare("SELECT template_id FROM documents WHERE id = ?");
  st.bind(1, doc_id);
  if (!st.step()) throw not_found("document", doc_id);
  return st.text(0);
}

void touch_document(Store& s, const std::string& doc_id) {
  s.db.prepare("UPDATE documents SET time_updated = ? WHERE id = ?").bind(1, s.clock.now()).bind(2, doc_id).run();
}

}  // namespace lectorin
