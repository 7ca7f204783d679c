/*
 * Builds a whole document out of split text and reads one back as a plain structure, by calling
 * the document, chapter, paragraph and version functions in turn. Import passes each new id down
 * to the next level; export takes the chapter headings and then the paragraph texts of each
 * chapter.
 */
#include "resources/document_text.h"

#include "resources/attachments.h"
#include "resources/chapters.h"
#include "resources/documents.h"
#include "resources/drafts.h"
#include "resources/paragraphs.h"
#include "resources/templates.h"

namespace lectorin {

json import_document(Store& s, const std::string& title, const std::string& template_id,
                     const std::vector<SplitChapter>& chapters) {
  json document = create_document(s, title, "", template_id);
  std::string doc_id = document["id"];
  for (const SplitChapter& chapter : chapters) {
    std::string chapter_id = create_chapter(s, doc_id, chapter.title)["id"];
    for (const std::string& text : chapter.paragraphs) {
      // A new paragraph is placed after the last one, so the loop order becomes the reading order.
      std::string paragraph_id = create_paragraph(s, doc_id, chapter_id, "")["id"];
      create_version(s, kParagraphVersions, doc_id, paragraph_id, text);
    }
  }
  // Read again, since each version saved above has moved timeUpdated past the value in `document`.
  return get_document(s, doc_id);
}

ExportedDocument read_for_export(Store& s, const std::string& doc_id, bool with_attachments,
                                 const std::string& language) {
  json record = get_document(s, doc_id);
  ExportedDocument document;
  document.id = doc_id;
  document.title = record.value("title", "");
  document.time_created = record.value("timeCreated", "");
  document.time_updated = record.value("timeUpdated", "");
  if (document.time_updated.empty()) document.time_updated = document.time_created;
  for (const ChapterHeading& chapter : chapter_headings(s, doc_id)) {
    document.chapters.push_back({chapter.title, paragraph_texts(s, chapter.id)});
  }
  if (!with_attachments) return document;
  for (const json& item : template_or_novel(document_template_id(s, doc_id))["attachments"]) {
    std::string type = item["type"];
    std::string text = attachment_text(s, doc_id, type);
    if (text.empty()) continue;
    const json& names = item["name"];
    // The lookup goes from the asked language to zh, then to the attachment's type.
    std::string name = names.value(language, names.value("zh", type));
    document.attachments.push_back({name, {text}});
  }
  return document;
}

}  // namespace lectorin
