#pragma once
// A document as every export format reads it: gathered from the database in
// one transaction, then written out without holding the database.
#include <string>
#include <vector>

namespace lectorin {

// A chapter, or an attachment under its name.
struct ExportedSection {
  std::string title;
  std::vector<std::string> texts;  // each paragraph's text, in order; may hold line breaks
};

struct ExportedDocument {
  std::string id;
  std::string title;             // never empty: the caller puts in "Untitled" in the writer's language
  std::string author;            // the writer's name from the settings; may be empty
  std::string untitled_section;  // shown where a chapter has no title and a format needs one
  std::string time_created;      // ISO 8601 UTC, as stored
  std::string time_updated;
  std::vector<ExportedSection> chapters;
  std::vector<ExportedSection> attachments;  // empty unless asked for
};

}  // namespace lectorin
