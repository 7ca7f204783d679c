#pragma once
// Saved versions ("drafts") of paragraphs and attachments. Both kinds follow
// the same rules; only the tables differ.
#include <optional>
#include <string>
#include <vector>

#include "resources/store.h"

namespace lectorin {

struct VersionTable {
  const char* drafts;        // the versions table
  const char* owner_column;  // its column naming the owner
  const char* owners;        // the owner table, with a current_draft_id column
  bool counts_words;         // whether saves change the document's writing figures
};

inline constexpr VersionTable kParagraphVersions{"paragraph_drafts", "paragraph_id", "paragraphs", true};
inline constexpr VersionTable kAttachmentVersions{"attachment_drafts", "attachment_id", "attachments", false};

// The first page of versions. Given every version id newest first, the
// current id ("" for none) and the page limit L: the first L when the
// current one is among the first L-1; otherwise the first L others followed
// by the current one. The page then always shows the current version, and
// always reveals that older versions exist.
std::vector<std::string> first_page_ids(const std::vector<std::string>& newest_first, const std::string& current,
                                        size_t limit);

json list_versions(Store& s, const VersionTable& t, const std::string& owner_id, std::optional<int64_t> limit);
// Saves a new version of an owner in the document and makes it current. A
// paragraph's save is compared with the version current before it, for the
// writing figures.
json create_version(Store& s, const VersionTable& t, const std::string& doc_id, const std::string& owner_id,
                    const std::string& content);
// Deletes a version; when it was current, the newest remaining one becomes
// current (or none). Conversations about that version go with it.
void delete_version(Store& s, const VersionTable& t, const std::string& doc_id, const std::string& owner_id,
                    const std::string& draft_id);
void require_version(Store& s, const VersionTable& t, const std::string& owner_id, const std::string& draft_id);
// The text of one version, or nullopt.
std::optional<std::string> version_content(Store& s, const VersionTable& t, const std::string& draft_id);

// What "the text" of a paragraph or attachment is, everywhere it is read
// (export, the review context): its current version's text, else its newest
// version's, else "". An SQL value for a query over the owner table named
// `alias`; the version table stays this module's.
std::string owner_text_sql(const VersionTable& t, const char* alias);
// The word_count of that text for a paragraph, from the count each version
// keeps since it was saved.
std::string paragraph_words_sql(const char* alias);

inline void require_paragraph_draft(Store& s, const std::string& paragraph_id, const std::string& draft_id) {
  require_version(s, kParagraphVersions, paragraph_id, draft_id);
}

}  // namespace lectorin
