#pragma once
// The formats a document can be exported in: the name a call gives, what
// the reply says it is, and the writer that makes it.
#include <string>

#include "export/exported_document.h"

namespace lectorin {

struct ExportFormat {
  const char* name;          // the call's `format`
  const char* content_type;  // the reply's Content-Type
  const char* extension;     // of the saved file, with its dot
  std::string (*write)(const ExportedDocument& document);
};

inline constexpr const char* kDefaultExportFormat = "markdown";

// The format of that name; throws BAD_REQUEST for any other.
const ExportFormat& export_format(const std::string& name);

// Whether a reply of this Content-Type is an exported file.
bool is_export_content_type(const std::string& content_type);

}  // namespace lectorin
