#pragma once
#include <string>

#include "export/exported_document.h"

namespace lectorin {

// A Word document (Office Open XML): the title in the Title style, the
// writer's name under it, each chapter (then each attachment) as Heading 1 on
// a new page, and every line of a paragraph's text as a Word paragraph.
// Chinese runs carry the East Asian font hint and the document its language,
// so Word and LibreOffice lay Chinese out as Chinese.
std::string write_docx(const ExportedDocument& document);

}  // namespace lectorin
