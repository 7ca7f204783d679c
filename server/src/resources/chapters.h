#pragma once
#include <optional>
#include <string>
#include <vector>

#include "resources/store.h"

namespace lectorin {

json list_chapters(Store& s, const std::string& doc_id);
json create_chapter(Store& s, const std::string& doc_id, const std::string& title);
json update_chapter(Store& s, const std::string& doc_id, const std::string& chapter_id,
                    const std::optional<std::string>& title);
void delete_chapter(Store& s, const std::string& doc_id, const std::string& chapter_id);
void reorder_chapters(Store& s, const std::string& doc_id, const std::vector<std::string>& order);

// Throws NOT_FOUND for an unknown chapter, WRONG_DOCUMENT for one of another document.
void require_chapter(Store& s, const std::string& doc_id, const std::string& chapter_id);

// The document of a chapter; "" for an unknown chapter.
std::string chapter_document(Store& s, const std::string& chapter_id);

struct ChapterHeading {
  std::string id;
  std::string title;
};
// The document's chapters in order, without checks.
std::vector<ChapterHeading> chapter_headings(Store& s, const std::string& doc_id);

}  // namespace lectorin
