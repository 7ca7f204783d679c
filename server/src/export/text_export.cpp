/*
 * Writes a document as plain text through lay_out_as_text, without heading marks.
 */
#include "export/text_export.h"

#include "export/export_text.h"

namespace lectorin {

std::string write_text(const ExportedDocument& document) { return lay_out_as_text(document, {"", "", "\n\n"}); }

}  // namespace lectorin
