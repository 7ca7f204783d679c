/*
 * Writes a document as Markdown by passing heading marks to lay_out_as_text.
 */
#include "export/markdown_export.h"

#include "export/export_text.h"

namespace lectorin {

std::string write_markdown(const ExportedDocument& document) { return lay_out_as_text(document, {"# ", "## ", "\n"}); }

}  // namespace lectorin
