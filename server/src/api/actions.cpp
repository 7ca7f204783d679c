#include "api/actions.h"

#include "ai/review_context.h"
#include "ai/revision_check.h"
#include "ai/service_probe.h"
#include "errors/api_error.h"
#include "resources/attachments.h"
#include "resources/chapters.h"
#include "resources/conversations.h"
#include "resources/document_text.h"
#include "resources/documents.h"
#include "resources/drafts.h"
#include "resources/paragraphs.h"
#include "resources/templates.h"
#include "resources/turns.h"
#include "resources/writing_stats.h"
#include "search/work_search.h"
#include "text/utf8.h"

namespace lectorin {
namespace {

void check_length(const std::string& text, size_t limit, const char* what) {
  if (utf16_length(text) > limit) {
    throw ApiError(err::kTooLarge, "field.tooLong", {what, std::to_string(limit)});
  }
}

json ok() { return nullptr; }

// Documents

json documents_list(ActionContext& c, const Fields&) {
  return c.data.transact([](Store& s) { return list_documents(s); });
}

json documents_get(ActionContext& c, const Fields& f) {
  return c.data.transact([&](Store& s) { return get_document(s, f.id("docId")); });
}

json documents_create(ActionContext& c, const Fields& f) {
  std::string title = f.text("title");
  std::string description = f.optional_text("description").value_or("");
  std::string template_id = f.optional_text("templateId").value_or("novel");
  return c.data.transact([&](Store& s) { return create_document(s, title, description, template_id); });
}

json documents_update(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  DocumentChanges changes{f.optional_text("title"), f.optional_text("description"), {}, {}};
  // Present and null clears the goal; left out keeps it.
  if (f.body().contains("target")) changes.target = f.optional_integer("target");
  if (f.body().contains("deadline")) changes.deadline = f.optional_text("deadline");
  return c.data.transact([&](Store& s) { return update_document(s, doc_id, changes); });
}

json documents_stats(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  int64_t days = f.optional_integer("days").value_or(30);
  return c.data.transact([&](Store& s) { return document_stats(s, doc_id, days); });
}

json documents_delete(ActionContext& c, const Fields& f) {
  c.data.transact([&](Store& s) { delete_document(s, f.id("docId")); });
  return ok();
}

json documents_reorder_chapters(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  auto order = f.id_list("chapterOrder");
  c.data.transact([&](Store& s) { reorder_chapters(s, doc_id, order); });
  return ok();
}

json documents_import_text(ActionContext& c, const Fields& f) {
  std::string title = f.text("title");
  std::string template_id = f.optional_text("templateId").value_or("novel");
  std::string content = f.text("content");
  size_t length = utf16_length(content);
  if (length > kImportLimit) throw ApiError(err::kTooLarge, "import.tooLarge", {std::to_string(length)});
  auto chapters = split_text(content, message_text("import.openingChapter", {}, c.language),
                             message_text("import.firstChapter", {}, c.language));
  if (chapters.empty()) throw ApiError(err::kBadRequest, "import.empty");
  if (title.empty()) title = message_text("export.untitled", {}, c.language);
  return c.data.transact([&](Store& s) { return import_document(s, title, template_id, chapters); });
}

// Finding and replacing across the work

MatchOptions match_options(const Fields& f) {
  return MatchOptions{f.optional_boolean("caseSensitive").value_or(false),
                      f.optional_boolean("wholeWord").value_or(false)};
}

json documents_search(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  SearchRequest request{f.text("query"), match_options(f)};
  check_query(request.query);
  std::string scope = f.optional_text("scope").value_or("current");
  if (scope != "current" && scope != "all") throw ApiError(err::kBadRequest, "field.badValue", {"scope", scope});
  request.every_version = scope == "all";
  int64_t limit = f.optional_integer("limit").value_or(500);
  if (limit < 1) throw ApiError(err::kBadRequest, "field.badValue", {"limit", std::to_string(limit)});
  request.limit = static_cast<size_t>(limit);
  return c.data.transact([&](Store& s) { return search_work(s, doc_id, request); });
}

json documents_replace(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  ReplaceRequest request{f.text("query"), f.text("replacement"), match_options(f), std::nullopt};
  check_query(request.query);
  if (f.has("draftIds")) request.draft_ids = f.id_list("draftIds");
  return c.data.transact([&](Store& s) { return replace_in_work(s, doc_id, request); });
}

// Chapters

json chapters_list(ActionContext& c, const Fields& f) {
  return c.data.transact([&](Store& s) { return list_chapters(s, f.id("docId")); });
}

json chapters_create(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string title = f.text("title");
  return c.data.transact([&](Store& s) { return create_chapter(s, doc_id, title); });
}

json chapters_update(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string chapter_id = f.id("chapterId");
  auto title = f.optional_text("title");
  return c.data.transact([&](Store& s) { return update_chapter(s, doc_id, chapter_id, title); });
}

json chapters_delete(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string chapter_id = f.id("chapterId");
  c.data.transact([&](Store& s) { delete_chapter(s, doc_id, chapter_id); });
  return ok();
}

// A work's whole structure in one reply, as `chapters.list` and each
// chapter's `paragraphs.list` give it: opening a long work asks once instead
// of once per chapter.
json documents_outline(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  return c.data.transact([&](Store& s) {
    json chapters = list_chapters(s, doc_id);
    json paragraphs = json::object();
    for (const json& chapter : chapters) {
      std::string chapter_id = chapter.at("id");
      paragraphs[chapter_id] = list_paragraphs(s, doc_id, chapter_id);
    }
    return json{{"chapters", chapters}, {"paragraphsByChapter", paragraphs}};
  });
}

// Paragraphs

json paragraphs_list(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string chapter_id = f.id("chapterId");
  return c.data.transact([&](Store& s) { return list_paragraphs(s, doc_id, chapter_id); });
}

json paragraphs_create(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string chapter_id = f.id("chapterId");
  std::string name = f.optional_text("name").value_or("");
  return c.data.transact([&](Store& s) { return create_paragraph(s, doc_id, chapter_id, name); });
}

json paragraphs_update(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string chapter_id = f.id("chapterId");
  std::string paragraph_id = f.id("paragraphId");
  auto draft_id = f.optional_text("currentDraftId");
  auto name = f.optional_text("name");
  return c.data.transact(
      [&](Store& s) { return update_paragraph(s, doc_id, chapter_id, paragraph_id, draft_id, name); });
}

json paragraphs_delete(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string chapter_id = f.id("chapterId");
  std::string paragraph_id = f.id("paragraphId");
  c.data.transact([&](Store& s) { delete_paragraph(s, doc_id, chapter_id, paragraph_id); });
  return ok();
}

json paragraphs_reorder(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string chapter_id = f.id("chapterId");
  auto order = f.id_list("paragraphOrder");
  c.data.transact([&](Store& s) { reorder_paragraphs(s, doc_id, chapter_id, order); });
  return ok();
}

// Paragraph versions

struct ParagraphRef {
  std::string doc_id, chapter_id, paragraph_id;
  explicit ParagraphRef(const Fields& f)
      : doc_id(f.id("docId")), chapter_id(f.id("chapterId")), paragraph_id(f.id("paragraphId")) {}
  void require(Store& s) const { require_paragraph(s, doc_id, chapter_id, paragraph_id); }
};

json paragraph_drafts_list(ActionContext& c, const Fields& f) {
  ParagraphRef p(f);
  auto limit = f.optional_integer("limit");
  return c.data.transact([&](Store& s) {
    p.require(s);
    return list_versions(s, kParagraphVersions, p.paragraph_id, limit);
  });
}

// The first page of versions of every paragraph of a chapter, in the
// chapter's order: opening a document asks once per chapter instead of once
// per paragraph.
json paragraph_drafts_list_chapter(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string chapter_id = f.id("chapterId");
  auto limit = f.optional_integer("limit");
  return c.data.transact([&](Store& s) {
    json pages = json::array();
    for (const json& paragraph : list_paragraphs(s, doc_id, chapter_id)) {
      std::string paragraph_id = paragraph.at("id");
      pages.push_back(
          {{"paragraphId", paragraph_id}, {"drafts", list_versions(s, kParagraphVersions, paragraph_id, limit)}});
    }
    return pages;
  });
}

json paragraph_drafts_create(ActionContext& c, const Fields& f) {
  ParagraphRef p(f);
  std::string content = f.text("content");
  check_length(content, kParagraphVersions.text_limit, "content");
  return c.data.transact([&](Store& s) {
    p.require(s);
    return create_version(s, kParagraphVersions, p.doc_id, p.paragraph_id, content);
  });
}

json paragraph_drafts_delete(ActionContext& c, const Fields& f) {
  ParagraphRef p(f);
  std::string draft_id = f.id("draftId");
  c.data.transact([&](Store& s) {
    p.require(s);
    delete_version(s, kParagraphVersions, p.doc_id, p.paragraph_id, draft_id);
  });
  return ok();
}

// Attachments and their versions

json attachments_list(ActionContext& c, const Fields& f) {
  return c.data.transact([&](Store& s) { return list_attachments(s, f.id("docId")); });
}

json attachments_ensure(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string type = f.id("type");
  return c.data.transact([&](Store& s) { return ensure_attachment(s, doc_id, type); });
}

json attachments_update(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string type = f.id("type");
  std::string draft_id = f.text("currentDraftId");
  c.data.transact([&](Store& s) { set_attachment_draft(s, doc_id, type, draft_id); });
  return ok();
}

json attachment_drafts_list(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string type = f.id("type");
  auto limit = f.optional_integer("limit");
  return c.data.transact(
      [&](Store& s) { return list_versions(s, kAttachmentVersions, attachment_id(s, doc_id, type), limit); });
}

json attachment_drafts_create(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string type = f.id("type");
  std::string content = f.text("content");
  check_length(content, kAttachmentVersions.text_limit, "content");
  return c.data.transact([&](Store& s) {
    return create_version(s, kAttachmentVersions, doc_id, attachment_id(s, doc_id, type), content);
  });
}

json attachment_drafts_delete(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string type = f.id("type");
  std::string draft_id = f.id("draftId");
  c.data.transact(
      [&](Store& s) { delete_version(s, kAttachmentVersions, doc_id, attachment_id(s, doc_id, type), draft_id); });
  return ok();
}

json templates_list(ActionContext&, const Fields&) { return all_templates(); }

// Conversations and turns

ConversationTarget target_of(const Fields& f) {
  return ConversationTarget{f.id("type"), f.id("parentId"), f.optional_text("draftId").value_or(""),
                            f.optional_text("chapterId").value_or("")};
}

json conversations_list(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  ConversationTarget target = target_of(f);
  return c.data.transact([&](Store& s) { return list_conversations(s, doc_id, target); });
}

json conversations_create(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  ConversationTarget target = target_of(f);
  return c.data.transact([&](Store& s) { return create_conversation(s, doc_id, target); });
}

json conversations_delete(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string conv_id = f.id("convId");
  c.data.transact([&](Store& s) { delete_conversation(s, doc_id, conv_id); });
  return ok();
}

json turns_list(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string conv_id = f.id("convId");
  return c.data.transact([&](Store& s) { return list_turns(s, doc_id, conv_id); });
}

// The optional first answer: a text, or an object with content and thinking.
std::optional<Answer> answer_of(const Fields& f) {
  if (!f.has("answer")) return std::nullopt;
  const json& value = f.raw("answer");
  if (value.is_string()) return Answer{value.get<std::string>(), ""};
  if (value.is_object() && value.value("content", json()).is_string()) {
    json thinking = value.value("thinking", json(""));
    return Answer{value["content"].get<std::string>(), thinking.is_string() ? thinking.get<std::string>() : ""};
  }
  throw mistyped_field("answer", "text");
}

json turns_create(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string conv_id = f.id("convId");
  std::string question = f.optional_text("question").value_or("");
  bool visible = f.optional_boolean("questionVisible").value_or(true);
  auto answer = answer_of(f);
  bool revision_check = f.optional_boolean("revisionCheck").value_or(false);
  return c.data.transact([&](Store& s) {
    // Refused at once when there is no revision to check, not when the answer is asked for.
    if (revision_check) revision_material(s, doc_id, conv_id);
    return create_turn(s, doc_id, conv_id, question, visible, answer, revision_check);
  });
}

json turns_get(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string turn_id = f.id("turnId");
  auto conv_id = f.optional_text("convId");
  return c.data.transact([&](Store& s) { return get_turn(s, doc_id, turn_id, conv_id); });
}

json turns_select_answer(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string turn_id = f.id("turnId");
  auto conv_id = f.optional_text("convId");
  int64_t index = f.integer("answerIndex");
  c.data.transact([&](Store& s) { select_answer(s, doc_id, turn_id, conv_id, index); });
  return ok();
}

// Settings

// The AI editor. "ai.chat" is a stream and is served apart.

// Whether a review can be asked for at all, before the page makes a
// conversation for it.
json ai_check_config(ActionContext& c, const Fields&) {
  c.ai.check_config();
  return {{"ready", true}};
}

// What the AI reads of the work with every request of a conversation: the
// blocks "ai.chat" sends, each with how the budget cut it.
json ai_context(ActionContext& c, const Fields& f) {
  std::string doc_id = f.id("docId");
  std::string conv_id = f.id("convId");
  ReviewContext context = c.ai.context(doc_id, conv_id);
  json blocks = json::array();
  for (const ContextBlock& block : context.blocks) {
    json cut = false;
    if (block.cut) cut = {{"at", block.cut->at_start ? "start" : "end"}, {"omitted", block.cut->omitted}};
    blocks.push_back({{"label", message_text(block.name, {}, c.language)},
                      {"chars", utf8_count(block.text)},
                      {"cut", cut},
                      {"text", block.text}});
  }
  std::string text = context.text();
  return {{"blocks", blocks},
          {"totalChars", utf8_count(text)},
          {"budget", c.ai.context_budget()},
          {"estimatedTokens", estimate_tokens(text)}};
}

// The settings dialog asks the service it names, with what is typed there
// (apiKey, apiBaseUrl, model; the masked key or none stands for the stored
// key) before it is saved.
json ai_test_connection(ActionContext& c, const Fields& f) {
  return test_connection(c.settings.with_service_fields(f.body()));
}

json ai_list_models(ActionContext& c, const Fields& f) { return list_models(c.settings.with_service_fields(f.body())); }

json ai_cancel(ActionContext& c, const Fields& f) {
  c.ai.cancel(f.id("turnId"));
  return ok();
}

// The settings, with the data directory this run uses beside the one that
// will be used from the next start.
json settings_view(ActionContext& c, json view) {
  view["dataDirInUse"] = c.data.data_dir().string();
  return view;
}

json settings_get(ActionContext& c, const Fields&) { return settings_view(c, c.settings.public_view()); }

json settings_update(ActionContext& c, const Fields& f) { return settings_view(c, c.settings.update(f.body())); }

json recovery_status(ActionContext& c) {
  auto notice = c.data.recovery();
  if (!notice) return nullptr;
  const Recovery& recovery = notice->recovery;
  return {{"time", notice->time},
          {"keptAs", recovery.kept_as.string()},
          {"backup", recovery.backup.empty() ? json(nullptr) : json(recovery.backup)},
          {"reason", recovery.reason}};
}

// The directory used before a change of data directory, while this one holds
// no work and that one does: the works are there, not gone.
json previous_data_dir_status(ActionContext& c) {
  std::optional<std::filesystem::path> previous = c.settings.previous_data_dir();
  if (!previous || *previous == c.data.data_dir()) return nullptr;
  try {
    if (c.data.transact([](Store& s) { return count_documents(s); }) > 0) return nullptr;
  } catch (const std::exception&) {
    return nullptr;  // the data cannot be read now; the calls that need it say so
  }
  std::optional<int64_t> there = count_documents_in(*previous / "lectorin.db");
  if (!there || *there == 0) return nullptr;
  return {{"path", previous->string()}, {"documents", *there}};
}

// What the writer should hear about this run: a damaged database replaced at
// start, and works left in the previous data directory.
json system_status(ActionContext& c, const Fields&) {
  return json{{"recovery", recovery_status(c)}, {"previousDataDir", previous_data_dir_status(c)}};
}

}  // namespace

const std::map<std::string, ActionHandler>& action_table() {
  static const std::map<std::string, ActionHandler> table = {
      {"documents.list", documents_list},
      {"documents.get", documents_get},
      {"documents.create", documents_create},
      {"documents.update", documents_update},
      {"documents.stats", documents_stats},
      {"documents.delete", documents_delete},
      {"documents.reorderChapters", documents_reorder_chapters},
      {"documents.importText", documents_import_text},
      {"documents.search", documents_search},
      {"documents.replace", documents_replace},
      {"documents.outline", documents_outline},
      {"chapters.list", chapters_list},
      {"chapters.create", chapters_create},
      {"chapters.update", chapters_update},
      {"chapters.delete", chapters_delete},
      {"paragraphs.list", paragraphs_list},
      {"paragraphs.create", paragraphs_create},
      {"paragraphs.update", paragraphs_update},
      {"paragraphs.delete", paragraphs_delete},
      {"paragraphs.reorder", paragraphs_reorder},
      {"paragraphDrafts.list", paragraph_drafts_list},
      {"paragraphDrafts.listChapter", paragraph_drafts_list_chapter},
      {"paragraphDrafts.create", paragraph_drafts_create},
      {"paragraphDrafts.delete", paragraph_drafts_delete},
      {"attachments.list", attachments_list},
      {"attachments.ensure", attachments_ensure},
      {"attachments.update", attachments_update},
      {"attachmentDrafts.list", attachment_drafts_list},
      {"attachmentDrafts.create", attachment_drafts_create},
      {"attachmentDrafts.delete", attachment_drafts_delete},
      {"templates.list", templates_list},
      {"conversations.list", conversations_list},
      {"conversations.create", conversations_create},
      {"conversations.delete", conversations_delete},
      {"turns.list", turns_list},
      {"turns.create", turns_create},
      {"turns.get", turns_get},
      {"turns.selectAnswer", turns_select_answer},
      {"ai.cancel", ai_cancel},
      {"ai.context", ai_context},
      {"ai.checkConfig", ai_check_config},
      {"ai.testConnection", ai_test_connection},
      {"ai.listModels", ai_list_models},
      {"settings.get", settings_get},
      {"settings.update", settings_update},
      {"system.status", system_status},
  };
  return table;
}

}  // namespace lectorin
