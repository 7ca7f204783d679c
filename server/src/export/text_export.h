#pragma once
#include <string>

#include "export/exported_document.h"

namespace lectorin {

// Plain UTF-8 text without marks: the title, each chapter's title and its
// paragraphs as written, then each attachment under its name; a blank line
// between paragraphs and two before every chapter.
std::string write_text(const ExportedDocument& document);

}  // namespace lectorin
