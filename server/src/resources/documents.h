#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "resources/store.h"

namespace lectorin {

json list_documents(Store& s);
json get_document(Store& s, const std::string& doc_id);
json create_document(Store& s, const std::string& title, const std::string& description,
                     const std::string& template_id);
// What documents.update changes; a field left out stays as it is. The goal's
// fields can also be cleared: an empty inner optional stands for null.
struct DocumentChanges {
  std::optional<std::string> title, description;
  std::optional<std::optional<int64_t>> target;        // a count of words
  std::optional<std::optional<std::string>> deadline;  // a local date, YYYY-MM-DD
};
json update_document(Store& s, const std::string& doc_id, const DocumentChanges& changes);
// Whether `text` is a calendar date written YYYY-MM-DD.
bool is_calendar_date(const std::string& text);
void delete_document(Store& s, const std::string& doc_id);

// Throws NOT_FOUND unless the document exists.
void require_document(Store& s, const std::string& doc_id);
std::string document_template_id(Store& s, const std::string& doc_id);
int64_t count_documents(Store& s);
// The documents in the database file of another data directory, read without
// changing anything there; nothing when the file is absent or unreadable.
std::optional<int64_t> count_documents_in(const std::filesystem::path& database_file);

// Any change inside a document moves it to the top of the list.
void touch_document(Store& s, const std::string& doc_id);

}  // namespace lectorin
