#include "resources/documents.h"

#include "errors/api_error.h"
#include "resources/templates.h"

namespace lectorin {
namespace {

constexpr const char* kColumns =
    "SELECT id, title, description, template_id, time_created, time_updated FROM documents";

json document_row(const Statement& st) {
  return json{{"id", st.text(0)},         {"title", st.text(1)},       {"description", st.text(2)},
              {"templateId", st.text(3)}, {"timeCreated", st.text(4)}, {"timeUpdated", st.text(5)}};
}

}  // namespace

json list_documents(Store& s) {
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

json update_document(Store& s, const std::string& doc_id, const std::optional<std::string>& title,
                     const std::optional<std::string>& description) {
  require_document(s, doc_id);
  if (title) s.db.prepare("UPDATE documents SET title = ? WHERE id = ?").bind(1, *title).bind(2, doc_id).run();
  if (description) {
    s.db.prepare("UPDATE documents SET description = ? WHERE id = ?").bind(1, *description).bind(2, doc_id).run();
  }
  touch_document(s, doc_id);
  return get_document(s, doc_id);
}

void delete_document(Store& s, const std::string& doc_id) {
  require_document(s, doc_id);
  s.db.prepare("DELETE FROM documents WHERE id = ?").bind(1, doc_id).run();
}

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
