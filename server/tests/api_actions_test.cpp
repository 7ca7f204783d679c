// The call actions as the page uses them: over HTTP, against the real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "server_process.h"

namespace lectorin {
namespace {

using nlohmann::json;

// Checks only the shape of a time, such as 2027-06-30T08:15:00.123Z, not its range, so month 99
// would pass. The type is tested first because get<std::string>() throws on null or a number; with
// && such a value is reported as a failure instead.
void expect_time(const json& value) {
  static const std::regex time(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)");
  EXPECT_TRUE(value.is_string() && std::regex_match(value.get<std::string>(), time)) << value;
}

// Keeps the order of the list, so comparing the result with a vector also checks sorting. at()
// throws when an item has no id, which ends the test rather than adding an empty entry.
std::vector<std::string> ids_of(const json& list) {
  std::vector<std::string> ids;
  for (const json& item : list) ids.push_back(item.at("id"));
  return ids;
}

// `times` counts copies of `text`, not bytes: 100000 copies of a three-byte character make 300000
// bytes.
std::string repeat(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Reads from disk what the server has stored, past the masking that the settings calls apply.
// json::parse throws on a file that is absent, empty or not JSON.
json read_json_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

// A paragraph with the ids that reach it.
struct Para {
  std::string doc, chapter, paragraph;
  // The body naming this paragraph, with `extra` fields added (or replacing ids).
  json with(const json& extra = json::object()) const {
    // update() lets `extra` win over the paragraph's own ids. The error cases use that:
    // a.with({{"docId", w.b.doc}}) sends a's chapter and paragraph under b's document.
    json body = {{"docId", doc}, {"chapterId", chapter}, {"paragraphId", paragraph}};
    body.update(extra);
    return body;
  }
};

// Builds documents, chapters, paragraphs and versions through the calls.
class Builder {
 public:
  // Keeps only a reference, so the server must outlive the builder.
  explicit Builder(const ServerProcess& server) : server_(server) {}

  std::string document(const std::string& title, const std::string& template_id = "novel") const {
    return server_.call("documents.create", {{"title", title}, {"templateId", template_id}})["id"];
  }
  std::string chapter(const std::string& doc, const std::string& title = "章") const {
    return server_.call("chapters.create", {{"docId", doc}, {"title", title}})["id"];
  }
  // The returned Para carries the ids it was created under, so later calls need no lookup for the
  // document or the chapter.
  Para paragraph(const std::string& doc, const std::string& chapter) const {
    json created = server_.call("paragraphs.create", {{"docId", doc}, {"chapterId", chapter}});
    return {doc, chapter, created["id"].get<std::string>()};
  }
  Para paragraph_in_new_document(const std::string& title = "文档") const {
    std::string doc = document(title);
    return paragraph(doc, chapter(doc));
  }
  std::string version(const Para& p, const std::string& content) const {
    return server_.call("paragraphDrafts.create", p.with({{"content", content}}))["id"];
  }
  // Asks the server through the chapter's paragraph list on each call, so the answer reflects the
  // calls made just before. A paragraph without versions gives an empty string.
  std::string current_version(const Para& p) const {
    for (const json& item : server_.call("paragraphs.list", {{"docId", p.doc}, {"chapterId", p.chapter}})) {
      if (item["id"] == p.paragraph) return item["currentDraftId"];
    }
    // An empty string is a valid answer above, so a paragraph missing from the list has to end
    // differently.
    throw std::runtime_error("paragraph not listed");
  }

 private:
  const ServerProcess& server_;
};

// GoogleTest builds a new fixture object for each test, and with it a new ServerProcess. The tests
// count on starting without documents: several compare the whole document list or take its first
// entry.
class ApiTest : public ::testing::Test {
 protected:
  json call(const std::string& action, const json& body = json::object()) { return server_.call(action, body); }

  // The errCode of a call that must fail, after checking the failure envelope.
  std::string error_code(const std::string& action, const json& body) {
    // post returns the whole envelope with success, errCode and error, while call hands back the
    // data, so a call that is meant to fail goes through post.
    json reply = server_.post(action, body);
    // The default of true makes a reply without the success field fail this check too.
    EXPECT_EQ(reply.value("success", true), false) << reply;
    EXPECT_TRUE(reply.contains("error") && reply["error"].is_string() && !reply["error"].empty()) << reply;
    return reply.value("errCode", "");
  }

  // Gives the ids in the order the server lists them, for the tests of which document was touched
  // last.
  std::vector<std::string> document_order() { return ids_of(call("documents.list")); }

  // Must stay above make_: members are built in the order of declaration and destroyed in reverse,
  // and make_ holds a reference to this one.
  ServerProcess server_;
  Builder make_{server_};
};

TEST_F(ApiTest, DocumentCanBeCreatedReadUpdatedAndDeleted) {
  json created = call("documents.create", {{"title", "旅程"}, {"description", "游记"}, {"templateId", "essay"}});
  EXPECT_EQ(created["title"], "旅程");
  EXPECT_EQ(created["description"], "游记");
  EXPECT_EQ(created["templateId"], "essay");
  expect_time(created["timeCreated"]);
  expect_time(created["timeUpdated"]);
  std::string id = created["id"];
  // Compares the whole object, so a field that create reports differently from what get returns
  // fails here, even one not checked by name above.
  EXPECT_EQ(call("documents.get", {{"docId", id}}), created);

  // Only the title is sent. The description must come through unchanged, which shows that an
  // update merges fields instead of replacing the document.
  json updated = call("documents.update", {{"docId", id}, {"title", "新旅程"}});
  EXPECT_EQ(updated["title"], "新旅程");
  EXPECT_EQ(updated["description"], "游记");
  // Times have a fixed width, so comparing them as strings orders them by time. The comparison is
  // strict: an update stamped with the same millisecond as the creation would fail.
  EXPECT_GT(updated["timeUpdated"], created["timeUpdated"]);
  EXPECT_EQ(call("documents.get", {{"docId", id}}), updated);

  call("documents.delete", {{"docId", id}});
  EXPECT_EQ(error_code("documents.get", {{"docId", id}}), "NOT_FOUND");
  EXPECT_TRUE(call("documents.list").empty());
}

// A goal field has three cases in an update: a value sets it, null clears it, and a key that is
// left out keeps what is stored.
TEST_F(ApiTest, GoalFieldsAreSetClearedByNullAndKeptWhenLeftOut) {
  std::string id = make_.document("长篇");
  json fresh = call("documents.get", {{"docId", id}});
  EXPECT_TRUE(fresh["target"].is_null());
  EXPECT_TRUE(fresh["deadline"].is_null());
  call("documents.update", {{"docId", id}, {"target", 200000}, {"deadline", "2027-06-30"}});
  // Names neither goal field, so the 200000 and the date from the update before must still be
  // there when the list is read.
  call("documents.update", {{"docId", id}, {"title", "长篇小说"}});
  json listed = call("documents.list")[0];
  EXPECT_EQ(listed["target"], 200000);
  EXPECT_EQ(listed["deadline"], "2027-06-30");
  json cleared = call("documents.update", {{"docId", id}, {"target", nullptr}, {"deadline", nullptr}});
  EXPECT_TRUE(cleared["target"].is_null());
  EXPECT_TRUE(cleared["deadline"].is_null());
  EXPECT_EQ(call("documents.get", {{"docId", id}}), cleared);
}

TEST_F(ApiTest, StatsCountTodaysWritingAsTheDifferenceOfEachSave) {
  Para p = make_.paragraph_in_new_document();
  call("documents.update", {{"docId", p.doc}, {"target", 1000}});
  // Each Chinese character counts one, the Latin word counts one and punctuation counts nothing:
  // 我, 爱, Python, 编 and 程 make 5. The next version adds 你 and 好 for 7.
  make_.version(p, "我爱Python编程");          // 5
  make_.version(p, "我爱Python编程。你好！");  // 7: two more, not seven
  json stats = call("documents.stats", {{"docId", p.doc}});
  EXPECT_EQ(stats["total"], 7);
  // The day's count is 5 from the first save plus the 2 gained by the second. Adding up both
  // versions in full would give 12.
  EXPECT_EQ(stats["today"], 7);
  EXPECT_EQ(stats["target"], 1000);
  EXPECT_TRUE(stats["deadline"].is_null());
  // Without a days field the reply covers 30 days, one entry for each, and today is the last
  // entry. The call at the end asks for 3 and must get 3.
  ASSERT_EQ(stats["perDay"].size(), 30u);
  const json& today = stats["perDay"].back();
  EXPECT_TRUE(std::regex_match(today["date"].get<std::string>(), std::regex(R"(^\d{4}-\d\d-\d\d$)"))) << today;
  EXPECT_EQ(today["added"], 7);
  EXPECT_EQ(today["removed"], 0);
  EXPECT_EQ(call("documents.stats", {{"docId", p.doc}, {"days", 3}})["perDay"].size(), 3u);
}

TEST_F(ApiTest, DocumentListIsNewestUpdatedFirst) {
  std::string a = make_.document("A");
  std::string b = make_.document("B");
  std::string c = make_.document("C");
  EXPECT_EQ(document_order(), (std::vector<std::string>{c, b, a}));
  call("documents.update", {{"docId", a}, {"description", "changed"}});
  // Only the touched document moves. C and B keep their order relative to each other behind A.
  EXPECT_EQ(document_order(), (std::vector<std::string>{a, c, b}));
}

// Every kind of change inside a document must bring it back to the top.
TEST_F(ApiTest, ChangeInsideDocumentMovesItToTop) {
  // The setup gives each change below something of its own to work on: p2 to reorder and then
  // delete, a spare chapter to delete, and an older version to delete while the newer one stays
  // current.
  Para p = make_.paragraph_in_new_document("inner");
  Para p2 = make_.paragraph(p.doc, p.chapter);
  std::string spare_chapter = make_.chapter(p.doc, "spare");
  std::string old_version = make_.version(p, "one");
  make_.version(p, "two");
  call("attachments.ensure", {{"docId", p.doc}, {"type", "outline"}});
  json casual = {{"docId", p.doc}, {"type", "casual"}, {"parentId", p.doc}};
  std::string conv = call("conversations.create", casual)["id"];
  std::string other = make_.document("other");

  // The order of the entries matters. The reorder has to name exactly the chapter's paragraphs,
  // here p2 and p, so it runs before paragraphs.create adds a third and paragraphs.delete removes
  // p2. The chapter deleted is the spare one, because later entries still need p.chapter.
  std::vector<std::pair<std::string, json>> changes = {
      {"chapters.create", {{"docId", p.doc}, {"title", "新章"}}},
      {"chapters.update", {{"docId", p.doc}, {"chapterId", p.chapter}, {"title", "t"}}},
      {"chapters.delete", {{"docId", p.doc}, {"chapterId", spare_chapter}}},
      {"paragraphs.reorder",
       {{"docId", p.doc}, {"chapterId", p.chapter}, {"paragraphOrder", json::array({p2.paragraph, p.paragraph})}}},
      {"paragraphs.create", {{"docId", p.doc}, {"chapterId", p.chapter}}},
      {"paragraphs.update", p.with({{"name", "n"}})},
      {"paragraphs.delete", p2.with()},
      {"paragraphDrafts.create", p.with({{"content", "three"}})},
      {"paragraphDrafts.delete", p.with({{"draftId", old_version}})},
      {"attachments.ensure", {{"docId", p.doc}, {"type", "world"}}},
      {"attachmentDrafts.create", {{"docId", p.doc}, {"type", "outline"}, {"content", "x"}}},
      {"conversations.create", casual},
      {"turns.create", {{"docId", p.doc}, {"convId", conv}, {"question", "q"}}},
  };
  for (const auto& [action, body] : changes) {
    SCOPED_TRACE(action);
    // Puts the other document on top before each change. Otherwise p.doc would still lead from the
    // previous round, and a change that fails to move it would go unnoticed.
    call("documents.update", {{"docId", other}, {"title", "other"}});
    ASSERT_EQ(document_order().front(), other);
    call(action, body);
    EXPECT_EQ(document_order().front(), p.doc);
  }
}

TEST_F(ApiTest, ChaptersKeepCreationOrderAndCanBeRenamedAndDeleted) {
  std::string doc = make_.document("书");
  json first = call("chapters.create", {{"docId", doc}, {"title", "第一章"}});
  EXPECT_EQ(first["title"], "第一章");
  expect_time(first["timeCreated"]);
  std::string second = make_.chapter(doc, "第二章");
  std::string third = make_.chapter(doc, "第三章");
  EXPECT_EQ(ids_of(call("chapters.list", {{"docId", doc}})), (std::vector<std::string>{first["id"], second, third}));

  json renamed = call("chapters.update", {{"docId", doc}, {"chapterId", second}, {"title", "插曲"}});
  EXPECT_EQ(renamed["title"], "插曲");
  // Index 1 is the second chapter's place, so this also shows that a rename does not move the
  // chapter.
  EXPECT_EQ(call("chapters.list", {{"docId", doc}})[1]["title"], "插曲");

  // The paragraph is there to show what becomes of a chapter's contents: after the chapter is
  // deleted, listing the paragraph's versions answers NOT_FOUND as well.
  Para inside = make_.paragraph(doc, second);
  call("chapters.delete", {{"docId", doc}, {"chapterId", second}});
  EXPECT_EQ(ids_of(call("chapters.list", {{"docId", doc}})), (std::vector<std::string>{first["id"], third}));
  EXPECT_EQ(error_code("paragraphs.list", {{"docId", doc}, {"chapterId", second}}), "NOT_FOUND");
  EXPECT_EQ(error_code("paragraphDrafts.list", inside.with()), "NOT_FOUND");
}

TEST_F(ApiTest, ParagraphsKeepCreationOrderAndCanBeRenamedAndDeleted) {
  Para a = make_.paragraph_in_new_document();
  json b = call("paragraphs.create", {{"docId", a.doc}, {"chapterId", a.chapter}, {"name", "开头"}});
  EXPECT_EQ(b["name"], "开头");
  EXPECT_EQ(b["chapterId"], a.chapter);
  // A new paragraph has no version, and the field then holds an empty string rather than null or
  // nothing.
  EXPECT_EQ(b["currentDraftId"], "");
  expect_time(b["timeCreated"]);
  json body = {{"docId", a.doc}, {"chapterId", a.chapter}};
  EXPECT_EQ(ids_of(call("paragraphs.list", body)), (std::vector<std::string>{a.paragraph, b["id"]}));

  EXPECT_EQ(call("paragraphs.update", a.with({{"name", "结尾"}}))["name"], "结尾");
  call("paragraphs.delete", a.with());
  EXPECT_EQ(ids_of(call("paragraphs.list", body)), (std::vector<std::string>{b["id"]}));
}

// A reorder must name every child exactly once; anything else is refused and changes nothing.
void expect_reorder_rules(const std::vector<std::string>& ids, const std::function<json()>& list,
                          const std::function<json(const json&)>& reorder) {
  // A failed ASSERT leaves only this helper, not the test that called it. The indexes below need
  // three ids, given in creation order.
  ASSERT_EQ(ids.size(), 3u);
  // For children 1, 2, 3 this asks for 3, 1, 2, so no child keeps its place and a reorder that
  // does nothing cannot pass.
  std::vector<std::string> wanted = {ids[2], ids[0], ids[1]};
  ASSERT_EQ(reorder(wanted)["success"], true);
  EXPECT_EQ(ids_of(list()), wanted);
  // In turn: one child missing, one named twice in place of another so that the count of three
  // still fits, all three plus a repeat, an unknown id in place of a child, and no ids at all.
  std::vector<json> refused = {
      json::array({ids[2], ids[0]}),
      json::array({ids[2], ids[0], ids[0]}),
      json::array({ids[2], ids[0], ids[1], ids[1]}),
      json::array({ids[2], ids[0], "unknown"}),
      json::array(),
  };
  for (const json& order : refused) {
    SCOPED_TRACE(order.dump());
    json reply = reorder(order);
    EXPECT_EQ(reply["success"], false);
    EXPECT_EQ(reply["errCode"], "BAD_REQUEST");
    // Checked after each refusal, so an order that is refused but partly applied shows up in the
    // round that caused it.
    EXPECT_EQ(ids_of(list()), wanted);
  }
}

TEST_F(ApiTest, ChapterReorderNeedsTheCompleteOrder) {
  std::string doc = make_.document("书");
  // The elements of a braced list are evaluated from left to right, so the ids stand in creation
  // order.
  std::vector<std::string> ids = {make_.chapter(doc), make_.chapter(doc), make_.chapter(doc)};
  // The list goes through call, which gives the data. The reorder goes through post, because the
  // helper reads success and errCode from the envelope, also for refusals.
  expect_reorder_rules(
      ids,
      [&] {
        return call("chapters.list", {{"docId", doc}});
      },
      [&](const json& order) {
        return server_.post("documents.reorderChapters", {{"docId", doc}, {"chapterOrder", order}});
      });
}

TEST_F(ApiTest, ParagraphReorderNeedsTheCompleteOrder) {
  Para p = make_.paragraph_in_new_document();
  // As in the chapter test, the braces fix the order of evaluation: the first paragraph exists
  // already, and the other two are created one after the other.
  std::vector<std::string> ids = {p.paragraph, make_.paragraph(p.doc, p.chapter).paragraph,
                                  make_.paragraph(p.doc, p.chapter).paragraph};
  json where = {{"docId", p.doc}, {"chapterId", p.chapter}};
  expect_reorder_rules(
      ids, [&] { return call("paragraphs.list", where); },
      [&](const json& order) {
        json body = where;
        body["paragraphOrder"] = order;
        return server_.post("paragraphs.reorder", body);
      });
}

TEST_F(ApiTest, NewVersionBecomesCurrentAndVersionsListNewestFirst) {
  Para p = make_.paragraph_in_new_document();
  json first = call("paragraphDrafts.create", p.with({{"content", "初稿"}}));
  EXPECT_EQ(first["content"], "初稿");
  expect_time(first["timeCreated"]);
  std::string second = make_.version(p, "二稿");
  std::string third = make_.version(p, "三稿");
  EXPECT_EQ(make_.current_version(p), third);
  json listed = call("paragraphDrafts.list", p.with());
  EXPECT_EQ(ids_of(listed), (std::vector<std::string>{third, second, first["id"]}));
  EXPECT_EQ(listed[2]["content"], "初稿");

  // Any stored version can be made current again, not just the newest. The change is checked both
  // in the reply and in the paragraph list.
  EXPECT_EQ(call("paragraphs.update", p.with({{"currentDraftId", first["id"]}}))["currentDraftId"], first["id"]);
  EXPECT_EQ(make_.current_version(p), first["id"]);
}

// The first page of versions must show the current one, and show that older ones exist.
TEST_F(ApiTest, LimitedVersionListShowsCurrentVersionLast) {
  struct Case {
    int versions;
    int current;                // which version is made current; 1 is the oldest
    std::vector<int> expected;  // the reply with limit 6, as version numbers
  };
  // With limit 6, a current version among the five newest leaves the plain first page: for 9
  // versions and current 5 that is 9 to 4. Otherwise the six newest others come first and the
  // current one is added at the end, seven entries in all: for current 4 they are 9, 8, 7, 6, 5, 3
  // and then 4.
  std::vector<Case> cases = {
      {7, 1, {7, 6, 5, 4, 3, 2, 1}},                                 // six newest others, then the current one
      {9, 1, {9, 8, 7, 6, 5, 4, 1}}, {9, 4, {9, 8, 7, 6, 5, 3, 4}},  // sixth newest: not among the first five
      {9, 5, {9, 8, 7, 6, 5, 4}},                                    // fifth newest: the plain first page shows it
      {9, 9, {9, 8, 7, 6, 5, 4}},    {3, 1, {3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.versions) + " versions, current " + std::to_string(c.current));
    Para p = make_.paragraph_in_new_document();
    // The empty entry at index 0 lets the version numbers, which start at 1, serve as indexes.
    std::vector<std::string> ids = {""};  // ids[n] is version n
    for (int n = 1; n <= c.versions; ++n) ids.push_back(make_.version(p, "v" + std::to_string(n)));
    // Has to follow the loop, because each new version makes itself current and would undo an
    // earlier choice.
    call("paragraphs.update", p.with({{"currentDraftId", ids[static_cast<size_t>(c.current)]}}));

    std::vector<std::string> expected;
    for (int n : c.expected) expected.push_back(ids[static_cast<size_t>(n)]);
    EXPECT_EQ(ids_of(call("paragraphDrafts.list", p.with({{"limit", 6}}))), expected);
    // Without a limit the reply holds each version once, wherever the current one stands.
    EXPECT_EQ(call("paragraphDrafts.list", p.with()).size(), static_cast<size_t>(c.versions));
  }
}

// One call gives what the per-paragraph call gives for each paragraph of a chapter.
TEST_F(ApiTest, ChapterVersionListGivesEachParagraphsFirstPageInOrder) {
  std::string doc = make_.document("文档");
  std::string chapter = make_.chapter(doc);
  Para many = make_.paragraph(doc, chapter);
  Para few = make_.paragraph(doc, chapter);
  Para none = make_.paragraph(doc, chapter);
  // Eight versions with the oldest made current give the long form of a page: v8 to v3, then v1.
  // The other two paragraphs cover a page shorter than the limit and one without versions.
  std::string oldest = make_.version(many, "v1");
  for (int n = 2; n <= 8; ++n) make_.version(many, "v" + std::to_string(n));
  call("paragraphs.update", many.with({{"currentDraftId", oldest}}));
  make_.version(few, "a");
  make_.version(few, "b");
  json order_body = {{"docId", doc}, {"chapterId", chapter}};
  // Differs from the creation order many, few, none, so pages that come in creation order would
  // fail below.
  order_body["paragraphOrder"] = json::array({few.paragraph, many.paragraph, none.paragraph});
  call("paragraphs.reorder", order_body);

  json pages = call("paragraphDrafts.listChapter", {{"docId", doc}, {"chapterId", chapter}, {"limit", 6}});
  // The paragraph without versions counts as well: it gets a page of its own with an empty list
  // and is not left out.
  ASSERT_EQ(pages.size(), 3u);
  std::vector<Para> order = {few, many, none};
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pages[i]["paragraphId"], order[i].paragraph);
    // Takes the per-paragraph call with the same limit as the measure, so the two calls cannot
    // drift apart in order, fields or the handling of the current version.
    EXPECT_EQ(pages[i]["drafts"], call("paragraphDrafts.list", order[i].with({{"limit", 6}})));
  }
  // Ties the comparison above to a known result: the current version v1 is older than the six
  // newest others and so closes the page.
  EXPECT_EQ(pages[1]["drafts"].back()["id"], oldest);
  EXPECT_TRUE(call("paragraphDrafts.listChapter", {{"docId", doc}, {"chapterId", make_.chapter(doc)}}).empty());
}

// The outline is what the chapter list and each chapter's paragraph list give.
TEST_F(ApiTest, OutlineGivesChaptersAndEveryChaptersParagraphsInOrder) {
  std::string doc = make_.document("文档");
  // A document without chapters gives an empty array and an empty object, not null, so a reader
  // can go through both without a special case.
  EXPECT_EQ(call("documents.outline", {{"docId", doc}}),
            json({{"chapters", json::array()}, {"paragraphsByChapter", json::object()}}));
  std::string first = make_.chapter(doc);
  std::string second = make_.chapter(doc);
  std::string empty = make_.chapter(doc);
  Para named = make_.paragraph(doc, second);
  Para other = make_.paragraph(doc, second);
  make_.paragraph(doc, first);
  // The name here and the version below give the two paragraphs fields that differ from those of a
  // new paragraph, so the comparison with paragraphs.list covers more than empty values.
  call("paragraphs.update", named.with({{"name", "开篇"}}));
  make_.version(other, "text");
  json order_body = {{"docId", doc}, {"chapterId", second}};
  order_body["paragraphOrder"] = json::array({other.paragraph, named.paragraph});
  call("paragraphs.reorder", order_body);
  json chapter_order = {{"docId", doc}};
  // Both orders are changed from the order of creation: chapters to second, empty, first, and the
  // paragraphs of the second chapter to other, named.
  chapter_order["chapterOrder"] = json::array({second, empty, first});
  call("documents.reorderChapters", chapter_order);
  make_.paragraph_in_new_document();  // another work's parts stay out

  json outline = call("documents.outline", {{"docId", doc}});
  EXPECT_EQ(outline["chapters"], call("chapters.list", {{"docId", doc}}));
  // Checked before the loop because operator[] on a json object adds a null entry for a key that
  // is absent, which would change the count. The chapter without paragraphs has an entry too.
  ASSERT_EQ(outline["paragraphsByChapter"].size(), 3u);
  for (const std::string& chapter : {first, second, empty}) {
    SCOPED_TRACE(chapter);
    EXPECT_EQ(outline["paragraphsByChapter"][chapter],
              call("paragraphs.list", {{"docId", doc}, {"chapterId", chapter}}));
  }
  // The loop only shows that two calls agree. This line fixes the order itself: the paragraph put
  // first by the reorder leads.
  EXPECT_EQ(outline["paragraphsByChapter"][second][0]["id"], other.paragraph);
}

TEST_F(ApiTest, DeletingCurrentVersionMakesNewestRemainingCurrent) {
  Para p = make_.paragraph_in_new_document();
  std::string v1 = make_.version(p, "1");
  std::string v2 = make_.version(p, "2");
  std::string v3 = make_.version(p, "3");
  // Makes the oldest version current, so that deleting it tells two rules apart: the newest
  // remaining one, v3, takes over and not its neighbour v2.
  call("paragraphs.update", p.with({{"currentDraftId", v1}}));
  // The same body serves twice: it creates the review and later picks out the reviews of this one
  // version.
  json review = {{"docId", p.doc}, {"type", "paragraph_review"}, {"parentId", p.paragraph}, {"draftId", v1}};
  call("conversations.create", review);

  call("paragraphDrafts.delete", p.with({{"draftId", v1}}));
  EXPECT_EQ(make_.current_version(p), v3);
  EXPECT_TRUE(call("conversations.list", review).empty()) << "a review of a deleted version goes with it";

  call("paragraphDrafts.delete", p.with({{"draftId", v2}}));
  // v2 was not current, so deleting it leaves the choice alone. Only the deletion of v3, the last
  // one left, empties it.
  EXPECT_EQ(make_.current_version(p), v3);
  call("paragraphDrafts.delete", p.with({{"draftId", v3}}));
  EXPECT_EQ(make_.current_version(p), "");
  EXPECT_TRUE(call("paragraphDrafts.list", p.with()).empty());
}

// The limits count UTF-16 units as the editor does: a CJK character is one
// unit (three bytes), a character outside the BMP is two.
TEST_F(ApiTest, TextLimitsCountUtf16Units) {
  const std::string cjk = "字";
  const std::string emoji = "😀";
  Para p = make_.paragraph_in_new_document();
  // A version can only be added to an attachment that exists, so the outline is made before the
  // attachment cases run.
  call("attachments.ensure", {{"docId", p.doc}, {"type", "outline"}});
  // The three senders return the whole envelope, since half of the point is to read the errCode of
  // a refusal.
  auto version = [&](const std::string& text) {
    return server_.post("paragraphDrafts.create", p.with({{"content", text}}));
  };
  auto attachment = [&](const std::string& text) {
    return server_.post("attachmentDrafts.create", {{"docId", p.doc}, {"type", "outline"}, {"content", text}});
  };
  auto import = [&](const std::string& text) {
    return server_.post("documents.importText", {{"title", "导入"}, {"content", text}});
  };
  struct Case {
    std::string name;
    std::function<json(const std::string&)> send;
    std::string text;
    bool accepted;
  };
  // The pairs lie one unit apart. 100000 CJK characters are 300000 bytes and must pass, so a count
  // of bytes would refuse them. 50000 emoji are 100000 units, and one more character makes 100001;
  // a count of characters would see 50001 there and let it through.
  std::vector<Case> cases = {
      {"version at the limit", version, repeat(cjk, 100000), true},
      {"version over the limit", version, repeat(cjk, 100001), false},
      {"version of surrogate pairs at the limit", version, repeat(emoji, 50000), true},
      {"version of surrogate pairs over the limit", version, repeat(emoji, 50000) + cjk, false},
      {"attachment at the limit", attachment, repeat(cjk, 200000), true},
      {"attachment over the limit", attachment, repeat(cjk, 200001), false},
      {"import at the limit", import, "第一章 开始\n" + repeat(cjk, 2000000 - 7), true},
      {"import over the limit", import, repeat(cjk, 2000001), false},
      {"import of surrogate pairs over the limit", import, repeat(emoji, 1000000) + cjk, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json reply = c.send(c.text);
    EXPECT_EQ(reply["success"], c.accepted) << reply.value("error", "");
    if (!c.accepted) {
      EXPECT_EQ(reply["errCode"], "TOO_LARGE");
    }
  }
}

TEST_F(ApiTest, SearchAndReplaceSpeakUtf16AndNameTheTextThatWouldGrowTooLong) {
  Para p = make_.paragraph_in_new_document();
  // Holds the 猫 that is replaced below, but is no longer current once the next version is made.
  std::string old_version = make_.version(p, "旧猫");
  std::string current = make_.version(p, "😀猫，Cat，cat。");
  // The query is in lower case and still finds both Cat and cat, so case does not count unless
  // asked for.
  json found = call("documents.search", {{"docId", p.doc}, {"query", "cat"}, {"wholeWord", true}});
  EXPECT_EQ(found["total"], 2);
  ASSERT_EQ(found["hits"].size(), 2u);
  // The emoji takes 2 units, 猫 one and the comma one, so Cat starts at 4. Counted in characters it
  // would be 3, in UTF-8 bytes 10.
  EXPECT_EQ(found["hits"][0]["offset"], 4);  // the emoji counts two
  EXPECT_EQ(found["hits"][0]["match"], "Cat");
  EXPECT_EQ(found["hits"][0]["before"], "😀猫，");
  EXPECT_EQ(found["hits"][1]["draftId"], current);

  json replaced = call("documents.replace", {{"docId", p.doc}, {"query", "猫"}, {"replacement", "狗"}});
  // Both versions contain 猫, yet one replacement is reported: only the current text is changed.
  EXPECT_EQ(replaced["replaced"], 1);
  std::string made = replaced["versions"][0]["draftId"];
  EXPECT_EQ(make_.current_version(p), made);
  json versions = call("paragraphDrafts.list", p.with());
  // The replacement is stored as a new current version on top of the two old ones, whose texts
  // stay as they were, so the writer can go back.
  ASSERT_EQ(versions.size(), 3u);
  EXPECT_EQ(versions[0]["content"], "😀狗，Cat，cat。");
  EXPECT_EQ(versions[1]["content"], "😀猫，Cat，cat。");
  EXPECT_EQ(versions[2]["id"], old_version);
  EXPECT_EQ(versions[2]["content"], "旧猫");

  // 99999 characters and 狗 fill the limit of 100000 exactly. Replacing one character by three
  // would give 100002, so the call has to be refused.
  make_.version(p, repeat("字", 99999) + "狗");
  for (const auto& [header, language] : {std::pair{"zh", "Chinese"}, std::pair{"en", "English"}}) {
    SCOPED_TRACE(language);
    json reply = server_.post("documents.replace", {{"docId", p.doc}, {"query", "狗"}, {"replacement", "两只狗"}},
                              {{"X-Language", header}});
    EXPECT_EQ(reply["errCode"], "TOO_LARGE");
    // The paragraph's id must stand in the message in both languages, so the writer can find the
    // text that is too long.
    EXPECT_NE(reply["error"].get<std::string>().find(p.paragraph), std::string::npos) << reply;
  }
}

TEST_F(ApiTest, AttachmentsExistOnlyForTheTemplatesTypes) {
  struct Case {
    std::string template_id, type;
    bool accepted;
  };
  std::vector<Case> cases = {
      {"novel", "outline", true}, {"novel", "characters", true},  {"novel", "thesis", false},
      {"essay", "thesis", true},  {"essay", "characters", false}, {"memoir", "timeline", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.template_id + " / " + c.type);
    // A new document for each case, so the attachment lists checked below hold nothing from the
    // case before.
    std::string doc = make_.document("附件", c.template_id);
    json body = {{"docId", doc}, {"type", c.type}};
    json reply = server_.post("attachments.ensure", body);
    ASSERT_EQ(reply["success"], c.accepted) << reply;
    if (!c.accepted) {
      EXPECT_EQ(reply["errCode"], "BAD_REQUEST");
      // The refusal must come before anything is stored: no attachment of the wrong type is left
      // behind.
      EXPECT_TRUE(call("attachments.list", {{"docId", doc}}).empty());
      continue;
    }
    EXPECT_EQ(reply["data"]["type"], c.type);
    expect_time(reply["data"]["timeCreated"]);
    // ensure can be repeated. The second call returns the same id, and the list below still has
    // one entry.
    EXPECT_EQ(call("attachments.ensure", body)["id"], reply["data"]["id"]) << "a second ensure finds the first";
    EXPECT_EQ(ids_of(call("attachments.list", {{"docId", doc}})), (std::vector<std::string>{reply["data"]["id"]}));
  }
}

TEST_F(ApiTest, AttachmentVersionsFollowTheVersionRules) {
  std::string doc = make_.document("小说");
  json outline = {{"docId", doc}, {"type", "outline"}};
  call("attachments.ensure", outline);
  // Takes the first entry without looking at its type, which works because this document has a
  // single attachment.
  auto current = [&] { return call("attachments.list", {{"docId", doc}})[0]["currentDraftId"]; };
  // `extra` is a copy, so the update does not touch the caller's object. On equal keys the ids
  // from `outline` win.
  auto with = [&](json extra) {
    extra.update(outline);
    return extra;
  };
  json first = call("attachmentDrafts.create", with({{"content", "大纲一"}}));
  EXPECT_EQ(first["content"], "大纲一");
  expect_time(first["timeCreated"]);
  std::string second = call("attachmentDrafts.create", with({{"content", "大纲二"}}))["id"];
  EXPECT_EQ(current(), second);
  EXPECT_EQ(ids_of(call("attachmentDrafts.list", outline)), (std::vector<std::string>{second, first["id"]}));

  call("attachments.update", with({{"currentDraftId", first["id"]}}));
  EXPECT_EQ(current(), first["id"]);
  // Deletes the version that was just made current, so the newest one left, the second, has to
  // take its place.
  call("attachmentDrafts.delete", with({{"draftId", first["id"]}}));
  EXPECT_EQ(current(), second);
  // An empty id is accepted and means no current version, even though the second one still exists.
  call("attachments.update", with({{"currentDraftId", ""}}));
  EXPECT_EQ(current(), "");
}

TEST_F(ApiTest, TemplatesIncludeNovelAndTwoMoreNamedInBothLanguages) {
  json templates = call("templates.list");
  ASSERT_GE(templates.size(), 3u);
  std::set<std::string> ids;
  for (const json& t : templates) {
    SCOPED_TRACE(t.dump());
    ids.insert(t.at("id").get<std::string>());
    for (const char* language : {"zh", "en"}) {
      EXPECT_TRUE(t["name"][language].is_string() && !t["name"][language].empty());
    }
  }
  // The set drops duplicates, so equal sizes mean that no two templates share an id.
  EXPECT_EQ(ids.size(), templates.size());
  EXPECT_TRUE(ids.count("novel"));
}

TEST_F(ApiTest, ConversationsAreListedPerTarget) {
  Para p = make_.paragraph_in_new_document();
  std::string v1 = make_.version(p, "1");
  std::string v2 = make_.version(p, "2");
  // Used both to create and to list: type, parentId and draftId together name the target. on_v2
  // differs only in draftId and must not see the conversations on v1.
  json on_v1 = {{"docId", p.doc}, {"type", "paragraph_review"}, {"parentId", p.paragraph}, {"draftId", v1}};
  json on_v2 = on_v1;
  on_v2["draftId"] = v2;
  json casual = {{"docId", p.doc}, {"type", "casual"}, {"parentId", p.doc}};

  json first = call("conversations.create", on_v1);
  // The request names no chapter; the server finds it from the paragraph.
  EXPECT_EQ(first["chapterId"], p.chapter) << "a paragraph review knows its chapter";
  expect_time(first["timeCreated"]);
  std::string second = call("conversations.create", on_v1)["id"];
  std::string other = call("conversations.create", on_v2)["id"];
  std::string chat = call("conversations.create", casual)["id"];

  // Both sides are sorted, so this test checks which conversations are listed without fixing their
  // order.
  std::vector<std::string> listed = ids_of(call("conversations.list", on_v1));
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected = {first["id"], second};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(ids_of(call("conversations.list", on_v2)), (std::vector<std::string>{other}));
  EXPECT_EQ(ids_of(call("conversations.list", casual)), (std::vector<std::string>{chat}));

  call("conversations.delete", {{"docId", p.doc}, {"convId", other}});
  EXPECT_TRUE(call("conversations.list", on_v2).empty());
  // With the conversation gone its turns can no longer be listed: the answer is NOT_FOUND and not
  // an empty list.
  EXPECT_EQ(error_code("turns.list", {{"docId", p.doc}, {"convId", other}}), "NOT_FOUND");
}

TEST_F(ApiTest, TurnsAreListedOldestFirstWithTheirAnswers) {
  std::string doc = make_.document("对话");
  std::string conv = call("conversations.create", {{"docId", doc}, {"type", "casual"}, {"parentId", doc}})["id"];
  json in_conv = {{"docId", doc}, {"convId", conv}};
  auto turn = [&](json extra) {
    extra.update(in_conv);
    return call("turns.create", extra);
  };
  // A question alone makes a turn with an empty answer list, and the question is visible unless
  // the request says otherwise.
  json asked = turn({{"question", "第一个问题"}});
  EXPECT_EQ(asked["conversationId"], conv);
  EXPECT_EQ(asked["question"]["content"], "第一个问题");
  EXPECT_EQ(asked["question"]["questionVisible"], true);
  EXPECT_TRUE(asked["answers"].empty());
  expect_time(asked["timeCreated"]);
  json answered = turn({{"question", "第二个"}, {"questionVisible", false}, {"answer", "回答"}});
  // The answer may be a plain string, as in the turn before, or an object that also carries the
  // thinking. Both end up as one entry in answers.
  json thought = turn({{"question", "第三个"}, {"answer", {{"content", "结论"}, {"thinking", "推理"}}}});

  json turns = call("turns.list", in_conv);
  EXPECT_EQ(ids_of(turns), (std::vector<std::string>{asked["id"], answered["id"], thought["id"]}));
  EXPECT_EQ(turns[1]["question"]["questionVisible"], false);
  ASSERT_EQ(turns[1]["answers"].size(), 1u);
  EXPECT_EQ(turns[1]["answers"][0]["content"], "回答");
  // The index points into answers and starts at 0, so the single answer is the chosen one.
  EXPECT_EQ(turns[1]["currentAnswerIndex"], 0);
  expect_time(turns[1]["answers"][0]["timeCreated"]);
  ASSERT_EQ(turns[2]["answers"].size(), 1u);
  EXPECT_EQ(turns[2]["answers"][0]["content"], "结论");
  EXPECT_EQ(turns[2]["answers"][0]["thinking"], "推理");
}

TEST_F(ApiTest, TurnGetNamesItsConversationAndSelectAnswerChecksTheRange) {
  std::string doc = make_.document("对话");
  json casual = {{"docId", doc}, {"type", "casual"}, {"parentId", doc}};
  std::string conv = call("conversations.create", casual)["id"];
  std::string other_conv = call("conversations.create", casual)["id"];
  std::string turn =
      call("turns.create", {{"docId", doc}, {"convId", conv}, {"question", "问"}, {"answer", "答"}})["id"];

  json got = call("turns.get", {{"docId", doc}, {"turnId", turn}});
  EXPECT_EQ(got["conversationId"], conv);
  EXPECT_EQ(got["answers"][0]["content"], "答");
  EXPECT_EQ(call("turns.get", {{"docId", doc}, {"turnId", turn}, {"convId", conv}})["id"], turn);
  // convId may be left out, but when given it must match. The other conversation lies in the same
  // document, and the code is still WRONG_DOCUMENT.
  EXPECT_EQ(error_code("turns.get", {{"docId", doc}, {"turnId", turn}, {"convId", other_conv}}), "WRONG_DOCUMENT");

  json select = {{"docId", doc}, {"turnId", turn}, {"convId", conv}};
  select["answerIndex"] = 0;
  call("turns.selectAnswer", select);
  // With one answer only index 0 exists. 1 is the first value past the end and -1 the first below
  // the start.
  for (int out_of_range : {1, -1}) {
    select["answerIndex"] = out_of_range;
    EXPECT_EQ(error_code("turns.selectAnswer", select), "BAD_REQUEST") << out_of_range;
  }
  // The refused calls must not have moved the choice.
  EXPECT_EQ(call("turns.get", {{"docId", doc}, {"turnId", turn}})["currentAnswerIndex"], 0);
}

TEST_F(ApiTest, SettingsMaskTheKeyAndKeepItWhenTheMaskComesBack) {
  const std::string key = "sk-abcdefghijklmnop9876";
  json view = call("settings.update", {{"apiKey", key}, {"style", "strict"}});
  std::string masked = view["apiKey"];
  // rfind with position 0 looks only at the start of the string, so this asks whether the masked
  // key begins with sk-.
  EXPECT_EQ(masked.rfind("sk-", 0), 0u) << masked;
  // The ellipsis is one character but three bytes in UTF-8, so the length is taken from the string
  // itself: 7 bytes, not 5.
  EXPECT_EQ(masked.substr(masked.size() - std::string("…9876").size()), "…9876");
  EXPECT_EQ(masked.find("abcdefghijklmnop"), std::string::npos);
  EXPECT_EQ(view["style"], "strict");
  EXPECT_EQ(call("settings.get"), view);

  // Sends the mask back together with a real change. The model has to be stored while the key
  // stays the same.
  call("settings.update", {{"apiKey", masked}, {"model", "another-model"}});
  // settings.get shows the mask either way, so only the file can tell whether the full key
  // survived.
  json stored = read_json_file(server_.config_dir() / "settings.json");
  EXPECT_EQ(stored["apiKey"], key) << "the masked form must not replace the key";
  EXPECT_EQ(stored["model"], "another-model");
  struct stat info {};
  ASSERT_EQ(::stat((server_.config_dir() / "settings.json").c_str(), &info), 0);
  // The mask 0777 removes the bits for the file type. What is left must let the owner read and
  // write and give nobody else access.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::string elsewhere = (server_.root() / "elsewhere").string();
  EXPECT_EQ(call("settings.update", {{"dataDir", elsewhere}})["dataDir"], elsewhere);
}

TEST_F(ApiTest, SettingsRefuseBadValuesAndChangeNothing) {
  // Stores a key first, so the settings file exists and holds something that a bad update could
  // damage.
  call("settings.update", {{"apiKey", "sk-first-key-0000"}});
  json before = call("settings.get");
  std::string stored_before = read_json_file(server_.config_dir() / "settings.json").dump();
  std::filesystem::path file = server_.root() / "a-file";
  std::ofstream(file) << "not a folder";
  struct Case {
    json update;
    std::string code;
  };
  // A value of the wrong JSON type gives BAD_REQUEST; one of the right type that cannot be used
  // gives INVALID_SETTING. The first and last cases pair a bad field with a good one, which must
  // not be stored either.
  std::vector<Case> cases = {
      {{{"style", "rude"}, {"apiKey", "sk-new"}}, "INVALID_SETTING"},
      {{{"style", 3}}, "BAD_REQUEST"},
      {{{"showThinking", "yes"}}, "BAD_REQUEST"},
      {{{"dataDir", "relative/folder"}}, "INVALID_SETTING"},
      {{{"dataDir", file.string()}}, "INVALID_SETTING"},
      {{{"dataDir", (file / "below").string()}, {"model", "m"}}, "INVALID_SETTING"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update.dump());
    EXPECT_EQ(error_code("settings.update", c.update), c.code);
    EXPECT_EQ(call("settings.get"), before);
    // The file is compared too, because a changed key could hide behind the mask in the reply of
    // settings.get.
    EXPECT_EQ(read_json_file(server_.config_dir() / "settings.json").dump(), stored_before);
  }
}

// Every id a call may name, in two documents, so that each failure has something to point at.
struct World {
  Para a, b;
  std::string a_version, b_version, b_outline_version;
  // a_conv2 lies in the same document as a_conv, for the case of a turn that is asked for under
  // the wrong conversation.
  std::string a_conv, a_conv2, b_conv, a_turn, b_turn;
};

class ApiErrorTest : public ::testing::Test {
 protected:
  // Runs once for all tests of this suite, unlike the fixture of ApiTest. The tests share the
  // server and its contents, so they may only make calls that fail and change nothing.
  static void SetUpTestSuite() {
    server_ = new ServerProcess;
    Builder make(*server_);
    World& w = world_;
    w.a = make.paragraph_in_new_document("A");
    w.b = make.paragraph_in_new_document("B");
    w.a_version = make.version(w.a, "a");
    w.b_version = make.version(w.b, "b");
    server_->call("attachments.ensure", {{"docId", w.a.doc}, {"type", "outline"}});
    server_->call("attachments.ensure", {{"docId", w.b.doc}, {"type", "outline"}});
    // Only b needs an outline version: it is offered to a's outline, which has to refuse it as
    // belonging to another document.
    w.b_outline_version =
        server_->call("attachmentDrafts.create", {{"docId", w.b.doc}, {"type", "outline"}, {"content", "b"}})["id"];
    auto casual = [&](const std::string& doc) {
      return server_->call("conversations.create", {{"docId", doc}, {"type", "casual"}, {"parentId", doc}})["id"];
    };
    w.a_conv = casual(w.a.doc);
    w.a_conv2 = casual(w.a.doc);
    w.b_conv = casual(w.b.doc);
    auto turn = [&](const std::string& doc, const std::string& conv) {
      return server_->call("turns.create",
                           {{"docId", doc}, {"convId", conv}, {"question", "q"}, {"answer", "a"}})["id"];
    };
    w.a_turn = turn(w.a.doc, w.a_conv);
    w.b_turn = turn(w.b.doc, w.b_conv);
  }
  static void TearDownTestSuite() {
    delete server_;
    // Cleared so that no pointer to the deleted server remains.
    server_ = nullptr;
  }

  // Static because SetUpTestSuite is a static function and runs before a fixture object exists.
  static ServerProcess* server_;
  static World world_;
};

ServerProcess* ApiErrorTest::server_ = nullptr;
World ApiErrorTest::world_;

TEST_F(ApiErrorTest, EveryFailureIsAnEnvelopeWithItsCode) {
  const World& w = world_;
  const Para& a = w.a;
  json a_doc = {{"docId", a.doc}};
  // The id of document a overwrites any docId in `extra`. A case about another or an absent
  // document therefore writes its body out in full or uses a.with.
  auto doc_with = [&](json extra) {
    extra.update(a_doc);
    return extra;
  };
  struct Case {
    std::string action;
    json body;
    std::string code;
  };
  // NOT_FOUND is for an id that exists nowhere, WRONG_DOCUMENT for one that exists but belongs
  // elsewhere, and BAD_REQUEST for a field that is absent, of the wrong type or out of range. The
  // date 2027-02-30 has the right form but is no real day, so the calendar is checked as well.
  std::vector<Case> cases = {
      {"no.such.action", a_doc, "UNKNOWN_ACTION"},
      {"documents.get", {{"docId", "missing"}}, "NOT_FOUND"},
      {"documents.get", json::object(), "BAD_REQUEST"},
      {"documents.get", {{"docId", 7}}, "BAD_REQUEST"},
      {"documents.get", {{"docId", ""}}, "BAD_REQUEST"},
      {"documents.create", json::object(), "BAD_REQUEST"},
      {"documents.create", {{"title", "t"}, {"templateId", "poem"}}, "NOT_FOUND"},
      {"documents.update", {{"docId", "missing"}, {"title", "t"}}, "NOT_FOUND"},
      {"documents.update", doc_with({{"title", true}}), "BAD_REQUEST"},
      {"documents.update", doc_with({{"target", "many"}}), "BAD_REQUEST"},
      {"documents.update", doc_with({{"target", 0}}), "BAD_REQUEST"},
      {"documents.update", doc_with({{"target", 1.5}}), "BAD_REQUEST"},
      {"documents.update", doc_with({{"deadline", "2027-02-30"}}), "BAD_REQUEST"},
      {"documents.update", doc_with({{"deadline", 20270201}}), "BAD_REQUEST"},
      {"documents.stats", {{"docId", "missing"}}, "NOT_FOUND"},
      {"documents.stats", doc_with({{"days", 0}}), "BAD_REQUEST"},
      {"documents.stats", doc_with({{"days", "30"}}), "BAD_REQUEST"},
      {"documents.delete", {{"docId", "missing"}}, "NOT_FOUND"},
      {"documents.reorderChapters", doc_with({{"chapterOrder", a.chapter}}), "BAD_REQUEST"},
      {"documents.reorderChapters", doc_with({{"chapterOrder", json::array({w.b.chapter})}}), "BAD_REQUEST"},
      {"documents.importText", {{"title", "t"}}, "BAD_REQUEST"},
      {"documents.importText", {{"title", "t"}, {"content", " \n\n "}}, "BAD_REQUEST"},
      {"documents.export", {{"docId", "missing"}}, "NOT_FOUND"},
      {"documents.search", {{"docId", "missing"}, {"query", "q"}}, "NOT_FOUND"},
      {"documents.search", a_doc, "BAD_REQUEST"},
      {"documents.search", doc_with({{"query", ""}}), "BAD_REQUEST"},
      {"documents.search", doc_with({{"query", repeat("长", 1001)}}), "BAD_REQUEST"},
      {"documents.search", doc_with({{"query", "q"}, {"scope", "old"}}), "BAD_REQUEST"},
      {"documents.search", doc_with({{"query", "q"}, {"limit", 0}}), "BAD_REQUEST"},
      {"documents.search", doc_with({{"query", "q"}, {"wholeWord", "yes"}}), "BAD_REQUEST"},
      {"documents.replace", doc_with({{"query", "q"}}), "BAD_REQUEST"},
      {"documents.replace", {{"docId", "missing"}, {"query", "q"}, {"replacement", "r"}}, "NOT_FOUND"},
      {"documents.replace", doc_with({{"query", "a"}, {"replacement", "r"}, {"draftIds", json::array({w.b_version})}}),
       "BAD_REQUEST"},
      {"documents.replace", doc_with({{"query", "a"}, {"replacement", "r"}, {"draftIds", json::array({"missing"})}}),
       "NOT_FOUND"},
      {"documents.export", json::object(), "BAD_REQUEST"},
      {"documents.export", doc_with({{"format", "pdf"}}), "BAD_REQUEST"},
      {"documents.export", doc_with({{"format", 3}}), "BAD_REQUEST"},
      {"documents.export", doc_with({{"includeAttachments", "yes"}}), "BAD_REQUEST"},
      {"chapters.list", {{"docId", "missing"}}, "NOT_FOUND"},
      {"documents.outline", {{"docId", "missing"}}, "NOT_FOUND"},
      {"documents.outline", json::object(), "BAD_REQUEST"},
      {"chapters.create", a_doc, "BAD_REQUEST"},
      {"chapters.update", doc_with({{"chapterId", "missing"}, {"title", "t"}}), "NOT_FOUND"},
      {"chapters.update", doc_with({{"chapterId", w.b.chapter}, {"title", "t"}}), "WRONG_DOCUMENT"},
      {"chapters.delete", doc_with({{"chapterId", w.b.chapter}}), "WRONG_DOCUMENT"},
      {"paragraphs.list", doc_with({{"chapterId", w.b.chapter}}), "WRONG_DOCUMENT"},
      {"paragraphs.create", doc_with({{"chapterId", w.b.chapter}}), "WRONG_DOCUMENT"},
      {"paragraphs.update", a.with({{"paragraphId", w.b.paragraph}, {"name", "n"}}), "WRONG_DOCUMENT"},
      {"paragraphs.update", a.with({{"currentDraftId", w.b_version}}), "WRONG_DOCUMENT"},
      {"paragraphs.update", a.with({{"currentDraftId", "missing"}}), "NOT_FOUND"},
      {"paragraphs.update", a.with(), "BAD_REQUEST"},
      {"paragraphs.update", a.with({{"name", 3}}), "BAD_REQUEST"},
      {"paragraphs.delete", a.with({{"paragraphId", "missing"}}), "NOT_FOUND"},
      {"paragraphs.reorder", doc_with({{"chapterId", w.b.chapter}, {"paragraphOrder", json::array({w.b.paragraph})}}),
       "WRONG_DOCUMENT"},
      {"paragraphDrafts.list", a.with({{"docId", w.b.doc}}), "WRONG_DOCUMENT"},
      {"paragraphDrafts.list", a.with({{"limit", "6"}}), "BAD_REQUEST"},
      {"paragraphDrafts.list", a.with({{"limit", 0}}), "BAD_REQUEST"},
      {"paragraphDrafts.listChapter", doc_with({{"chapterId", w.b.chapter}}), "WRONG_DOCUMENT"},
      {"paragraphDrafts.listChapter", doc_with({{"chapterId", "missing"}}), "NOT_FOUND"},
      {"paragraphDrafts.listChapter", doc_with({{"chapterId", a.chapter}, {"limit", 0}}), "BAD_REQUEST"},
      {"paragraphDrafts.create", a.with(), "BAD_REQUEST"},
      {"paragraphDrafts.create", a.with({{"content", json::array({"text"})}}), "BAD_REQUEST"},
      {"paragraphDrafts.delete", a.with({{"draftId", w.b_version}}), "WRONG_DOCUMENT"},
      {"paragraphDrafts.delete", a.with({{"draftId", "missing"}}), "NOT_FOUND"},
      {"attachments.list", {{"docId", "missing"}}, "NOT_FOUND"},
      {"attachments.ensure", a_doc, "BAD_REQUEST"},
      {"attachments.update", doc_with({{"type", "outline"}, {"currentDraftId", w.b_outline_version}}),
       "WRONG_DOCUMENT"},
      {"attachmentDrafts.list", doc_with({{"type", "characters"}}), "NOT_FOUND"},
      {"attachmentDrafts.create", doc_with({{"type", "outline"}}), "BAD_REQUEST"},
      {"attachmentDrafts.delete", doc_with({{"type", "outline"}, {"draftId", w.b_outline_version}}), "WRONG_DOCUMENT"},
      {"conversations.create", doc_with({{"type", "gossip"}, {"parentId", a.doc}}), "BAD_REQUEST"},
      {"conversations.create", doc_with({{"type", "chapter_review"}, {"parentId", w.b.chapter}}), "WRONG_DOCUMENT"},
      {"conversations.create", doc_with({{"type", "paragraph_review"}, {"parentId", w.b.paragraph}}), "WRONG_DOCUMENT"},
      {"conversations.create",
       doc_with({{"type", "paragraph_review"}, {"parentId", a.paragraph}, {"draftId", w.b_version}}), "WRONG_DOCUMENT"},
      {"conversations.create", doc_with({{"type", "paragraph_review"}, {"parentId", "missing"}}), "NOT_FOUND"},
      {"conversations.list", doc_with({{"type", "casual"}}), "BAD_REQUEST"},
      {"conversations.delete", doc_with({{"convId", w.b_conv}}), "WRONG_DOCUMENT"},
      {"conversations.delete", doc_with({{"convId", "missing"}}), "NOT_FOUND"},
      {"turns.list", doc_with({{"convId", w.b_conv}}), "WRONG_DOCUMENT"},
      {"turns.create", doc_with({{"convId", w.a_conv}, {"answer", 5}}), "BAD_REQUEST"},
      {"turns.create", doc_with({{"convId", w.a_conv}, {"questionVisible", "yes"}}), "BAD_REQUEST"},
      {"turns.create", doc_with({{"convId", "missing"}, {"question", "q"}}), "NOT_FOUND"},
      {"turns.get", doc_with({{"turnId", w.b_turn}}), "WRONG_DOCUMENT"},
      {"turns.get", doc_with({{"turnId", "missing"}}), "NOT_FOUND"},
      {"turns.get", doc_with({{"turnId", w.a_turn}, {"convId", w.a_conv2}}), "WRONG_DOCUMENT"},
      {"turns.selectAnswer", doc_with({{"turnId", w.a_turn}, {"answerIndex", 1}}), "BAD_REQUEST"},
      {"turns.selectAnswer", doc_with({{"turnId", w.a_turn}, {"answerIndex", "0"}}), "BAD_REQUEST"},
      {"turns.selectAnswer", doc_with({{"turnId", w.a_turn}}), "BAD_REQUEST"},
  };
  for (const Case& c : cases) {
    // Names the action and its body in a failure message, as the checks below look the same for
    // each case.
    SCOPED_TRACE(c.action + " " + c.body.dump());
    json reply = server_->post(c.action, c.body);
    EXPECT_EQ(reply["success"], false);
    EXPECT_EQ(reply["errCode"], c.code);
    EXPECT_TRUE(reply["error"].is_string() && !reply["error"].empty());
    // A failed call must not carry a data field at all, not even an empty one.
    EXPECT_FALSE(reply.contains("data"));
  }
}

bool is_ascii(const std::string& text) {
  // The cast is needed where char is signed: the first byte of 字, 0xE5, would be -27 there and
  // pass as less than 0x80.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

TEST_F(ApiErrorTest, MessagesAreEnglishOnlyWhenAskedFor) {
  struct Case {
    httplib::Headers headers;
    bool english;
  };
  // The last case sends no header and expects Chinese, so Chinese is the default and English has
  // to be asked for.
  std::vector<Case> cases = {{{{"X-Language", "en"}}, true}, {{{"X-Language", "zh"}}, false}, {{}, false}};
  std::vector<std::pair<std::string, json>> failures = {
      {"no.such.action", json::object()},
      {"documents.get", {{"docId", "missing-id"}}},
      {"chapters.update", {{"docId", world_.a.doc}, {"chapterId", world_.b.chapter}}},
  };
  for (const Case& c : cases) {
    for (const auto& [action, body] : failures) {
      SCOPED_TRACE(action + (c.english ? " in English" : " in Chinese"));
      json reply = server_->post(action, body, c.headers);
      std::string message = reply["error"];
      // Works in both directions: an English message may not contain a single byte outside ASCII,
      // and a Chinese one must contain at least one.
      EXPECT_EQ(is_ascii(message), c.english) << message;
      EXPECT_NE(reply["errCode"], "");
    }
  }
  json reply = server_->post("documents.get", {{"docId", "missing-id"}}, {{"X-Language", "en"}});
  // The message repeats the id from the request, so the reader learns which one was not found.
  EXPECT_NE(reply["error"].get<std::string>().find("missing-id"), std::string::npos) << reply;
}

}  // namespace
}  // namespace lectorin
