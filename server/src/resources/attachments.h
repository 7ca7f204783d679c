#pragma once
#include <functional>
#include <string>

#include "resources/drafts.h"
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
// The versions of every attachment of the document, in the order they were
// made, each attachment's newest first. No checks.
void each_attachment_version(Store& s, const std::string& doc_id, VersionScope scope,
                             const std::function<void(StoredVersion&&)>& visit);

}  // namespace lectorin
