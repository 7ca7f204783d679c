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
  size_t text_limit;         // the longest version, in UTF-16 code units as the editor counts
  bool counts_words;         // whether saves change the document's writing figures
};

inline constexpr VersionTable kParagraphVersions{"paragraph_drafts", "paragraph_id", "paragraphs", 100000, true};
inline constexpr VersionTable kAttachmentVersions{"attachment_drafts", "attachment_id", "attachments", 200000, false};

// Which versions a reading of a document's texts takes: the one that is each
// owner's text (see owner_text_sql), or every stored version.
enum class VersionScope { Text, All };

// One stored version, as such a reading hands it on.
struct StoredVersion {
  std::string owner_id;    // the paragraph's or the attachment's row id
  std::string chapter_id;  // paragraphs: their chapter
  std::string type;        // attachments: their type
  std::string draft_id;
  std::string content;
};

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
// A join clause that adds to a query over the owner table named `alias` its
// versions as "d": the one that is its text, or all of them.
std::string versions_join_sql(const VersionTable& t, const char* alias, VersionScope scope);
// Whether any owner has a version with that id.
bool version_exists(Store& s, const VersionTable& t, const std::string& draft_id);
// The word_count of that text for a paragraph, from the count each version
// keeps since it was saved.
std::string paragraph_words_sql(const char* alias);

inline void require_paragraph_draft(Store& s, const std::string& paragraph_id, const std::string& draft_id) {
  require_version(s, kParagraphVersions, paragraph_id, draft_id);
}

}  // namespace lectorin
