#pragma once
#include <string>

#include "export/exported_document.h"

namespace lectorin {

// The title as "#", each chapter (then each attachment) as a "##" heading,
// and each paragraph's text as it was written, a blank line between them.
std::string write_markdown(const ExportedDocument& document);

}  // namespace lectorin
