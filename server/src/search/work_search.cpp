/*
 * Searches and replaces by walking a document's versions through one visitor, each_version, which
 * pairs a version with its table and the JSON that names its owner. A search turns each content
 * into UTF-16, matches it and builds hits on the spot. A replacement works in two passes: the walk
 * gathers the changed texts, and only after the length and id checks have passed are new versions
 * written. Neither operation calls check_query, so a caller wanting its limits runs it first.
 */
#include "search/work_search.h"

#include <functional>
#include <set>

#include "api/fields.h"
#include "errors/api_error.h"
#include "resources/attachments.h"
#include "resources/documents.h"
#include "resources/drafts.h"
#include "resources/paragraphs.h"

namespace lectorin {
namespace {

// A version as a hit or a reply names it.
struct Located {
  // Points at one of the two global tables; too_large tells them apart by this address.
  const VersionTable* table;
  json target;  // kind and owner, without the version
  StoredVersion version;
};

// The order of these two walks is the order of hits and of replacement replies. The visitor
// receives each Located as an rvalue, so it may move it into storage of its own.
void each_version(Store& s, const std::string& doc_id, VersionScope scope,
                  const std::function<void(Located&&)>& visit) {
  each_paragraph_version(s, doc_id, scope, [&](StoredVersion&& v) {
    json target{{"kind", "paragraph"}, {"chapterId", v.chapter_id}, {"paragraphId", v.owner_id}};
    visit(Located{&kParagraphVersions, std::move(target), std::move(v)});
  });
  each_attachment_version(s, doc_id, scope, [&](StoredVersion&& v) {
    json target{{"kind", "attachment"}, {"attachmentType", v.type}};
    visit(Located{&kAttachmentVersions, std::move(target), std::move(v)});
  });
}

json hit_of(const Located& at, const icu::UnicodeString& text, const TextMatch& match) {
  json hit = at.target;
  hit["draftId"] = at.version.draft_id;
  hit["offset"] = match.offset;
  hit["length"] = match.length;
  hit["before"] = text_before(text, match.offset, kContextLength);
  hit["match"] = utf8_of(text.tempSubString(match.offset, match.length));
  hit["after"] = text_after(text, match.offset + match.length, kContextLength);
  return hit;
}

// Matches must be ascending and must not overlap, as find_all returns them. For 一只猫，两只猫 with
// matches at 2 and 6, it copies units 0 to 2, adds the replacement, copies 3 to 6, adds it again,
// and has an empty tail left.
icu::UnicodeString with_replacements(const icu::UnicodeString& text, const std::vector<TextMatch>& matches,
                                     const icu::UnicodeString& replacement) {
  icu::UnicodeString out;
  int32_t copied = 0;
  for (const TextMatch& match : matches) {
    out.append(text, copied, match.offset - copied).append(replacement);
    copied = match.offset + match.length;
  }
  return out.append(text, copied, text.length() - copied);
}

ApiError too_large(const Located& at) {
  bool paragraph = at.table == &kParagraphVersions;
  return ApiError(err::kTooLarge, paragraph ? "replace.paragraphTooLarge" : "replace.attachmentTooLarge",
                  {paragraph ? at.version.owner_id : at.version.type, std::to_string(at.table->text_limit)});
}

// Refuses listed ids that are no current version of the document: unknown
// ones as NOT_FOUND, others (old versions, other documents) as BAD_REQUEST.
void check_listed(Store& s, const std::vector<std::string>& listed, const std::set<std::string>& current) {
  // The first listed id that fails decides the error, so the order of the list matters.
  for (const std::string& id : listed) {
    if (current.count(id)) continue;
    if (!version_exists(s, kParagraphVersions, id) && !version_exists(s, kAttachmentVersions, id)) {
      throw not_found("draft", id);
    }
    throw ApiError(err::kBadRequest, "replace.notCurrent", {id});
  }
}

}  // namespace

void check_query(const std::string& query) {
  if (query.empty()) throw ApiError(err::kBadRequest, "search.emptyQuery");
  if (utf16_length(query) > kQueryLimit) {
    throw ApiError(err::kBadRequest, "search.queryTooLong", {std::to_string(kQueryLimit)});
  }
}

json search_work(Store& s, const std::string& doc_id, const SearchRequest& request) {
  require_document(s, doc_id);
  TextMatcher matcher(request.query, request.options);
  // Starts as an array so that a search without hits answers [] and not null.
  json hits = json::array();
  size_t total = 0;
  VersionScope scope = request.every_version ? VersionScope::All : VersionScope::Text;
  each_version(s, doc_id, scope, [&](Located&& at) {
    icu::UnicodeString text = utf16_of(at.version.content);
    for (const TextMatch& match : matcher.find_all(text)) {
      ++total;
      // Counting goes on past the limit: four matches with a limit of 3 give three hits, a total
      // of 4 and truncated true.
      if (hits.size() < request.limit) hits.push_back(hit_of(at, text, match));
    }
  });
  return json{{"hits", std::move(hits)}, {"total", total}, {"truncated", total > request.limit}};
}

json replace_in_work(Store& s, const std::string& doc_id, const ReplaceRequest& request) {
  require_document(s, doc_id);
  TextMatcher matcher(request.query, request.options);
  icu::UnicodeString replacement = utf16_of(request.replacement);
  std::set<std::string> listed;
  // An absent list means every current version, while a present but empty one selects none.
  if (request.draft_ids) listed.insert(request.draft_ids->begin(), request.draft_ids->end());

  // First every new text, so that a text that would grow too long refuses
  // the call before anything is written.
  struct Change {
    Located at;
    std::string content;
  };
  std::vector<Change> changes;
  std::set<std::string> current;
  size_t replaced = 0;
  each_version(s, doc_id, VersionScope::Text, [&](Located&& at) {
    // Recorded before the filter and before `at` is moved away, so check_listed also accepts a
    // listed version that has no match.
    current.insert(at.version.draft_id);
    if (request.draft_ids && !listed.count(at.version.draft_id)) return;
    icu::UnicodeString text = utf16_of(at.version.content);
    std::vector<TextMatch> matches = matcher.find_all(text);
    if (matches.empty()) return;
    icu::UnicodeString changed = with_replacements(text, matches, replacement);
    // Replacing a text by itself makes no new version and adds nothing to the count.
    if (changed == text) return;
    // Measured in UTF-16 units after replacing; a text exactly at the limit passes.
    if (static_cast<size_t>(changed.length()) > at.table->text_limit) throw too_large(at);
    replaced += matches.size();
    changes.push_back({std::move(at), utf8_of(changed)});
  });
  if (request.draft_ids) check_listed(s, *request.draft_ids, current);

  json versions = json::array();
  for (const Change& change : changes) {
    const Located& at = change.at;
    json made = create_version(s, *at.table, doc_id, at.version.owner_id, change.content);
    json entry = at.target;
    // Only paragraph targets carry this key; for an attachment the erase does nothing.
    entry.erase("chapterId");
    // The id of the version just made, not of the one it replaces.
    entry["draftId"] = made["id"];
    versions.push_back(std::move(entry));
  }
  return json{{"replaced", replaced}, {"versions", std::move(versions)}};
}

}  // namespace lectorin
