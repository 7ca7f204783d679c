/*
 * Builds the text of the work that goes with a conversation and keeps it near a budget counted in
 * characters, not bytes. build_review_context picks labelled blocks by the kind of review,
 * fit_blocks shortens them in order of importance, and ReviewContext::text joins them. Each cut is
 * both marked in the text and recorded on its block. conversation_context does the same from a
 * conversation id, and estimate_tokens gives a rough size for any text.
 */
#include "ai/review_context.h"

#include <vector>

#include "resources/attachments.h"
#include "resources/chapters.h"
#include "resources/documents.h"
#include "resources/drafts.h"
#include "resources/paragraphs.h"
#include "resources/templates.h"
#include "text/utf8.h"

namespace lectorin {
namespace {

// Its 7 characters are counted as a plain number in fit_blocks; change both together.
constexpr const char* kSeparator = "\n\n---\n\n";
constexpr const char* kEmpty = "（空）";

// Separators go only between parts, but an empty part still gets one, so callers leave out those
// they do not want.
std::string join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

// Entries follow the order of the template, and attachments without text are skipped, so the
// result is empty when none has any.
std::string attachment_block(Store& s, const std::string& doc_id) {
  const json& tmpl = template_or_novel(document_template_id(s, doc_id));
  std::vector<std::string> entries;
  for (const json& item : tmpl["attachments"]) {
    std::string content = attachment_text(s, doc_id, item["type"]);
    if (content.empty()) continue;
    const json& label = item.value("contextLabel", json::object());
    // The Chinese label is preferred, then the English one, then the bare type.
    std::string name = label.value("zh", label.value("en", item["type"].get<std::string>()));
    entries.push_back("[" + name + "]\n" + content);
  }
  return join(entries, "\n\n");
}

std::string full_text(Store& s, const std::string& doc_id) {
  std::vector<std::string> chapters;
  for (const ChapterHeading& chapter : chapter_headings(s, doc_id)) {
    std::string body = join(paragraph_texts(s, chapter.id), "\n\n");
    // A chapter without text keeps its heading with a placeholder, so the model still sees its
    // place in the book.
    chapters.push_back("# " + chapter.title + "\n\n" + (body.empty() ? kEmpty : body));
  }
  return join(chapters, "\n\n");
}

// No draft id means the current text; so does an id for which no version content is found.
std::string version_or_current(Store& s, const VersionTable& t, const std::string& draft_id,
                               const std::string& current_text) {
  if (draft_id.empty()) return current_text;
  return version_content(s, t, draft_id).value_or(current_text);
}

// Shortens the blocks in the order given until the whole fits the budget.
// `cut_start` says, for each block, from which end it may be cut.
ReviewContext fit_blocks(std::vector<ContextBlock> blocks, const std::vector<bool>& cut_start,
                         const std::vector<size_t>& cut_order, size_t budget) {
  auto total = [&] {
    size_t length = 0;
    // The 1 is the line break after the label and the 7 the separator. Both are counted for every
    // block, which slightly overstates the joined length.
    for (const ContextBlock& b : blocks) length += utf8_count(b.label) + utf8_count(b.text) + 1 + 7;
    return length;
  };
  for (size_t index : cut_order) {
    // Measured again for each block, as earlier cuts have changed the sum.
    size_t length = total();
    if (length <= budget) break;
    ContextBlock& block = blocks[index];
    size_t own = utf8_count(block.text);
    size_t excess = length - budget;
    size_t marker = 24;  // room for the marker that says what was left out
    // With a budget of 1000, a total of 1300 and 500 characters here, 500 - 300 - 24 = 176 are
    // kept and 324 left out. A block too short to cover the excess keeps none of its text, and the
    // next in cut_order gives up more.
    size_t keep = own > excess + marker ? own - excess - marker : 0;
    block.text = shorten_text(block.text, keep, cut_start[index]);
    block.cut = ContextCut{cut_start[index], own - keep};
  }
  ReviewContext context;
  for (ContextBlock& b : blocks) {
    // Drops blocks with nothing to show, such as missing attachments; a labelled block stays even
    // without text.
    if (b.text.empty() && b.label.empty()) continue;
    context.blocks.push_back(std::move(b));
  }
  return context;
}

}  // namespace

// Keeps `keep` characters from one end and puts a marker with the number left out in place of the
// rest. "abcdef" with keep 2 gives "ab" before the marker, or "ef" after it when cut_start is set.
std::string shorten_text(const std::string& text, size_t keep, bool cut_start) {
  size_t count = utf8_count(text);
  if (count <= keep) return text;
  std::string marker = "……（已省略 " + std::to_string(count - keep) + " 字）";
  size_t skip = cut_start ? count - keep : keep;  // characters before the cut
  size_t at = 0;
  // Steps over whole characters, since a cut at a byte count could split a Chinese character.
  for (size_t i = 0; i < skip; ++i) at += utf8_sequence_length(static_cast<unsigned char>(text[at]));
  return cut_start ? marker + "\n" + text.substr(at) : text.substr(0, at) + "\n" + marker;
}

std::string ReviewContext::text() const {
  std::vector<std::string> parts;
  for (const ContextBlock& b : blocks) parts.push_back(b.label.empty() ? b.text : b.label + "\n" + b.text);
  return join(parts, kSeparator);
}

// The meaning of target.parent_id depends on the type: an attachment type, a paragraph id or a
// chapter id. Types not named here get the full text. Only attachment and paragraph reviews look
// at draft_id.
ReviewContext build_review_context(Store& s, const std::string& doc_id, const ConversationTarget& target,
                                   size_t budget) {
  if (target.type == "attachment_review") {
    std::string current = attachment_text(s, doc_id, target.parent_id);
    std::string text = version_or_current(s, kAttachmentVersions, target.draft_id, current);
    return fit_blocks({{"context.attachment", "", text, std::nullopt}}, {false}, {0}, budget);
  }
  ContextBlock attachments{"context.attachments", "", attachment_block(s, doc_id), std::nullopt};
  if (target.type == "paragraph_review") {
    std::string current = paragraph_text(s, target.parent_id);
    ContextBlock before{"context.before", "[前面段落]",
                        join(paragraph_texts_before(s, target.chapter_id, target.parent_id), "\n\n"), std::nullopt};
    // The first paragraph of a chapter has nothing before it; without its label the empty block is
    // dropped.
    if (before.text.empty()) before.label.clear();
    ContextBlock paragraph{"context.paragraph", "[当前段落]",
                           version_or_current(s, kParagraphVersions, target.draft_id, current), std::nullopt};
    // The preceding paragraphs are cut first, from their start, so those nearest the reviewed one
    // remain. Attachments come next, and the paragraph itself is touched last.
    return fit_blocks({attachments, before, paragraph}, {false, true, false}, {1, 0, 2}, budget);
  }
  if (target.type == "chapter_review") {
    ContextBlock chapter{"context.chapter", "[章节内容]", join(paragraph_texts(s, target.parent_id), "\n\n"),
                         std::nullopt};
    // Attachments give way before the chapter, which loses its end if it must be cut too.
    return fit_blocks({attachments, chapter}, {false, false}, {0, 1}, budget);
  }
  ContextBlock whole{"context.fullText", "[全文]", full_text(s, doc_id), std::nullopt};
  return fit_blocks({attachments, whole}, {false, false}, {0, 1}, budget);
}

ReviewContext conversation_context(Store& s, const std::string& doc_id, const std::string& conv_id, size_t budget) {
  return build_review_context(s, doc_id, conversation_target(s, doc_id, conv_id), budget);
}

// Counts one token for each non-ASCII character and one for every four ASCII characters, rounded
// up. "汉字 abcde" has 2 and 6, so 2 + (6 + 3) / 4 = 4.
size_t estimate_tokens(const std::string& text) {
  size_t ascii = 0;
  size_t other = 0;
  for (size_t at = 0; at < text.size(); at += utf8_sequence_length(static_cast<unsigned char>(text[at]))) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++ascii;
    } else {
      ++other;
    }
  }
  return other + (ascii + 3) / 4;
}

}  // namespace lectorin
