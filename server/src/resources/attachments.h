#pragma once
#include <string>

#include "resources/store.h"

namespace lectorin {

json list_attachments(Store& s, const std::string& doc_id);
// Creates the attachment when missing; only types of the document's template.
json ensure_attachment(Store& s, const std::string& doc_id, const std::string& type);
void set_attachment_draft(Store& s, const std::string& doc_id, const std::string& type, const std::string& draft_id);
// The id of the document's attachment of that type, or NOT_FOUND.
std::string attachment_id(Store& s, const std::string& doc_id, const std::string& type);
// The text of the document's attachment of that type (see owner_text_sql); ""
// when there is none. No checks.
std::string attachment_text(Store& s, const std::string& doc_id, const std::string& type);

}  // namespace lectorin
