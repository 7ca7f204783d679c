/*
 * Keeps one table of export formats and looks it up by name for a call, or by content type for a
 * reply.
 */
#include "export/export_formats.h"

#include <array>

#include "errors/api_error.h"
#include "export/docx_export.h"
#include "export/epub_export.h"
#include "export/markdown_export.h"
#include "export/text_export.h"

namespace lectorin {
namespace {

// Keep the size equal to the number of rows: a spare row would have a null name, which the string
// comparisons below cannot take.
constexpr std::array<ExportFormat, 4> kFormats = {{
    {"markdown", "text/markdown; charset=utf-8", ".md", write_markdown},
    {"text", "text/plain; charset=utf-8", ".txt", write_text},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", ".docx", write_docx},
    {"epub", "application/epub+zip", ".epub", write_epub},
}};

}  // namespace

const ExportFormat& export_format(const std::string& name) {
  for (const ExportFormat& format : kFormats) {
    if (name == format.name) return format;
  }
  throw ApiError(err::kBadRequest, "field.badValue", {"format", name});
}

bool is_export_content_type(const std::string& content_type) {
  for (const ExportFormat& format : kFormats) {
    // Compares the whole value, parameters included: "text/plain" without its charset does not
    // match.
    if (content_type == format.content_type) return true;
  }
  return false;
}

}  // namespace lectorin
