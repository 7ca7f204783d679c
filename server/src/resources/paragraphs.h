#pragma once
#include <optional>
#include <string>
#include <vector>

#include "resources/store.h"

namespace lectorin {

json list_paragraphs(Store& s, const std::string& doc_id, const std::string& chapter_id);
json create_paragraph(Store& s, const std::string& doc_id, const std::string& chapter_id, const std::string& name);
json update_paragraph(Store& s, const std::string& doc_id, const std::string& chapter_id,
                      const std::string& paragraph_id, const std::optional<std::string>& current_draft_id,
                      const std::optional<std::string>& name);
void delete_paragraph(Store& s, const std::string& doc_id, const std::string& chapter_id,
                      const std::string& paragraph_id);
void reorder_paragraphs(Store& s, const std::string& doc_id, const std::string& chapter_id,
                        const std::vector<std::string>& order);

// Checks the whole chain: the document exists, the chapter is the document's,
// the paragraph is the chapter's.
void require_paragraph(Store& s, const std::string& doc_id, const std::string& chapter_id,
                       const std::string& paragraph_id);
// The chapter of a paragraph of the document, or NOT_FOUND / WRONG_DOCUMENT.
std::string paragraph_chapter(Store& s, const std::string& doc_id, const std::string& paragraph_id);

// Texts as owner_text_sql defines them, read without checks.
// Each paragraph's text of the chapter, in order.
std::vector<std::string> paragraph_texts(Store& s, const std::string& chapter_id);
// The texts of the paragraphs before `paragraph_id` in its chapter, in order.
std::vector<std::string> paragraph_texts_before(Store& s, const std::string& chapter_id,
                                                const std::string& paragraph_id);
// One paragraph's text; "" for an unknown paragraph.
std::string paragraph_text(Store& s, const std::string& paragraph_id);

}  // namespace lectorin
