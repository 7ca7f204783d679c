#pragma once
// A whole document as one text: imported from a pasted text, exported as Markdown.
#include <string>

#include "resources/store.h"
#include "text/splitter.h"

namespace lectorin {

inline constexpr size_t kImportLimit = 100000;  // UTF-16 code units, as the page counts

// Creates the document with its chapters, paragraphs and one version per
// paragraph. The caller runs it inside one transaction.
json import_document(Store& s, const std::string& title, const std::string& template_id,
                     const std::vector<SplitChapter>& chapters);

// The document as Markdown: its title, each chapter as a heading, and the
// text of each paragraph that has one (see owner_text_sql).
std::string export_markdown(Store& s, const std::string& doc_id, const std::string& untitled);

}  // namespace lectorin
