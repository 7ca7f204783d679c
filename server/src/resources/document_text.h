#pragma once
// A whole document at once: imported from a text, read for an export.
#include <string>

#include "export/exported_document.h"
#include "resources/store.h"
#include "text/splitter.h"

namespace lectorin {

// UTF-16 code units, as the page counts: a long novel and then some.
inline constexpr size_t kImportLimit = 2000000;

// Creates the document with its chapters, paragraphs and one version per
// paragraph. The caller runs it inside one transaction.
json import_document(Store& s, const std::string& title, const std::string& template_id,
                     const std::vector<SplitChapter>& chapters);

// The document for an export: its title and times, each chapter with the
// text of each of its paragraphs (see owner_text_sql), and, when asked, the
// attachments that hold text, in the template's order, under the template's
// names in `language` ("zh" or "en"). NOT_FOUND for an unknown document.
ExportedDocument read_for_export(Store& s, const std::string& doc_id, bool with_attachments,
                                 const std::string& language);

}  // namespace lectorin
