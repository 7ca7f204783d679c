#include "resources/document_text.h"

#include "resources/chapters.h"
#include "resources/documents.h"
#include "resources/drafts.h"
#include "resources/paragraphs.h"

namespace lectorin {

json import_document(Store& s, const std::string& title, const std::string& template_id,
                     const std::vector<SplitChapter>& chapters) {
  json document = create_document(s, title, "", template_id);
  std::string doc_id = document["id"];
  for (const SplitChapter& chapter : chapters) {
    std::string chapter_id = create_chapter(s, doc_id, chapter.title)["id"];
    for (const std::string& text : chapter.paragraphs) {
      std::string paragraph_id = create_paragraph(s, doc_id, chapter_id, "")["id"];
      create_version(s, kParagraphVersions, doc_id, paragraph_id, text);
    }
  }
  return get_document(s, doc_id);
}

std::string export_markdown(Store& s, const std::string& doc_id, const std::string& untitled) {
  json document = get_document(s, doc_id);
  std::string title = document["title"];
  std::string out = "# " + (title.empty() ? untitled : title) + "\n";
  for (const ChapterHeading& chapter : chapter_headings(s, doc_id)) {
    out += "\n## " + chapter.title + "\n";
    for (const std::string& text : paragraph_texts(s, chapter.id)) {
      // A paragraph without text adds no empty block.
      if (!text.empty()) out += "\n" + text + "\n";
    }
  }
  return out;
}

}  // namespace lectorin
