#pragma once
#include <string>

#include "export/exported_document.h"

namespace lectorin {

// An EPUB 3 book: the mimetype first and stored, the container, the package
// document (title, language, identifier, modified date, the writer's name),
// a navigation document listing every chapter, a title page and one XHTML
// file per chapter (then per attachment), each line of a paragraph's text a
// paragraph. Chinese text in an English book is marked as Chinese.
std::string write_epub(const ExportedDocument& document);

}  // namespace lectorin
