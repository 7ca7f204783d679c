// Finding and replacing across a work, against a real database.
#include "search/work_search.h"

#include <gtest/gtest.h>

#include <functional>

#include "errors/api_error.h"
#include "resources/attachments.h"
#include "resources/chapters.h"
#include "resources/documents.h"
#include "resources/drafts.h"
#include "resources/paragraphs.h"
#include "storage/data_service.h"
#include "testing/temp_dir.h"

namespace lectorin {
namespace {

// Gives each test its own temporary directory and database with one document in it. The helpers
// each run in a transaction of their own, so a test sees the state that earlier calls committed,
// and a failing call can be followed by a look at what was kept.
class WorkSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_.open();
    doc_ = data_.transact([](Store& s) { return create_document(s, "书", "", "novel")["id"].get<std::string>(); });
  }

  template <class Work>
  auto run(Work&& work) {
    return data_.transact(std::forward<Work>(work));
  }

  std::string chapter(const std::string& title) {
    return run([&](Store& s) { return create_chapter(s, doc_, title)["id"].get<std::string>(); });
  }
  // A paragraph with one version per text given, the last one current.
  std::string paragraph(const std::string& chapter_id, const std::vector<std::string>& texts) {
    return run([&](Store& s) {
      // Created with empty text, which adds no version of its own: the tests below find exactly
      // the versions given in `texts`.
      std::string id = create_paragraph(s, doc_, chapter_id, "")["id"];
      for (const std::string& text : texts) create_version(s, kParagraphVersions, doc_, id, text);
      return id;
    });
  }
  std::string attachment(const std::string& type, const std::string& text) {
    return run([&](Store& s) {
      std::string id = ensure_attachment(s, doc_, type)["id"];
      // Returns the id of the new version, which is what a hit's draftId holds, and not the id of
      // the attachment.
      return create_version(s, kAttachmentVersions, doc_, id, text)["id"].get<std::string>();
    });
  }
  // Every version of a paragraph, newest first, as the tabs list them.
  std::vector<std::string> versions_of(const std::string& paragraph_id) {
    return run([&](Store& s) {
      std::vector<std::string> texts;
      for (const json& v : list_versions(s, kParagraphVersions, paragraph_id, std::nullopt))
        texts.push_back(v["content"]);
      return texts;
    });
  }
  std::string current_id(const std::string& chapter_id, const std::string& paragraph_id) {
    return run([&](Store& s) {
      for (const json& p : list_paragraphs(s, doc_, chapter_id)) {
        if (p["id"] == paragraph_id) return p["currentDraftId"].get<std::string>();
      }
      // Reached when the chapter does not list the paragraph.
      return std::string();
    });
  }
  json search(const std::string& query, bool every_version = false, size_t limit = 500) {
    // The empty braces keep the default options: case is folded and matches need not be whole
    // words.
    return run([&](Store& s) { return search_work(s, doc_, {query, {}, every_version, limit}); });
  }
  json replace(const std::string& query, const std::string& replacement,
               std::optional<std::vector<std::string>> draft_ids = std::nullopt) {
    return run([&](Store& s) { return replace_in_work(s, doc_, {query, replacement, {}, draft_ids}); });
  }
  // Flattens an ApiError into its code, key and first argument, such as "NOT_FOUND notFound.draft
  // nope", so that one string comparison covers all three. Other exceptions pass through and fail
  // the test.
  std::string failure_of(const std::function<void()>& work) {
    try {
      work();
    } catch (const ApiError& error) {
      return error.code() + " " + error.key() + (error.args().empty() ? "" : " " + error.args()[0]);
    }
    return "none";
  }

  TempDir dir_;
  // Must stay below dir_: it is built from that path, and members are destroyed in reverse order,
  // so the service goes before the directory does.
  DataService data_{dir_.path()};
  std::string doc_;
};

TEST_F(WorkSearchTest, HitsComeInReadingOrderWithTheirPlaceAndContext) {
  // The chapters are made in the opposite order to the one set by reorder_chapters below, so a
  // walk in creation order would fail the test.
  std::string second = chapter("二");
  std::string first = chapter("一");
  std::string later = paragraph(second, {"第二章里林远走了。"});
  std::string early = paragraph(first, {"旧稿：林远", "林远推开门，\n林远又关上门。"});
  std::string outline = attachment("outline", "林远是主角");
  run([&](Store& s) { reorder_chapters(s, doc_, {first, second}); });

  json found = search("林远");
  // Two matches in the current text of `early`, one in `later` and one in the outline; the older
  // 旧稿：林远 is not searched.
  EXPECT_EQ(found["total"], 4);
  EXPECT_EQ(found["truncated"], false);
  const json& hits = found["hits"];
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0], (json{{"kind", "paragraph"},
                           {"chapterId", first},
                           {"paragraphId", early},
                           {"draftId", current_id(first, early)},
                           {"offset", 0},
                           {"length", 2},
                           {"before", ""},
                           {"match", "林远"},
                           {"after", "推开门，"}}));
  // Six units, 林远推开门，, and the line break come before the second match, which gives offset 7.
  EXPECT_EQ(hits[1]["offset"], 7);  // after the line break, with none of the line before
  EXPECT_EQ(hits[1]["before"], "");
  EXPECT_EQ(hits[2]["paragraphId"], later);
  EXPECT_EQ(hits[2]["before"], "第二章里");
  EXPECT_EQ(hits[3], (json{{"kind", "attachment"},
                           {"attachmentType", "outline"},
                           {"draftId", outline},
                           {"offset", 0},
                           {"length", 2},
                           {"before", ""},
                           {"match", "林远"},
                           {"after", "是主角"}}));

  json limited = search("林远", false, 3);
  EXPECT_EQ(limited["hits"].size(), 3u);
  EXPECT_EQ(limited["total"], 4);
  EXPECT_EQ(limited["truncated"], true);
}

TEST_F(WorkSearchTest, EveryVersionOnlyWhenAsked) {
  std::string c = chapter("一");
  std::string p = paragraph(c, {"旧稿有猫", "新稿有狗"});
  EXPECT_EQ(search("猫")["total"], 0);
  json all = search("猫", true);
  ASSERT_EQ(all["total"], 1);
  EXPECT_NE(all["hits"][0]["draftId"], current_id(c, p));
  // Both versions contain 有 once, so the older and the current one each add a hit.
  EXPECT_EQ(search("有", true)["total"], 2);
}

TEST_F(WorkSearchTest, ReplacingMakesNewCurrentVersionsAndLeavesEveryOldOneAlone) {
  std::string c = chapter("一");
  std::string changed = paragraph(c, {"猫的旧稿", "一只猫，两只猫"});
  std::string untouched = paragraph(c, {"这里没有"});
  // A paragraph whose chosen version is older than its newest: the chosen one is its text.
  std::string chosen = paragraph(c, {"选中的猫", "最新的猫"});
  // Versions are listed newest first, so index 1 is 选中的猫, the first of the two written.
  std::string older = run(
      [&](Store& s) { return list_versions(s, kParagraphVersions, chosen, std::nullopt)[1]["id"].get<std::string>(); });
  // Makes the older version current, so that the newest version and the current one differ.
  run([&](Store& s) { update_paragraph(s, doc_, c, chosen, older, std::nullopt); });
  std::string world = attachment("world", "猫城");

  json reply = replace("猫", "狗");
  // Two matches in `changed`, one in `chosen` and one in `world`; the reply still lists three
  // versions, because a text gets one new version however many matches it has.
  EXPECT_EQ(reply["replaced"], 4);
  ASSERT_EQ(reply["versions"].size(), 3u);
  // Compared as a whole object, which also proves that the reply has no chapterId and names the
  // new version.
  EXPECT_EQ(reply["versions"][0],
            (json{{"kind", "paragraph"}, {"paragraphId", changed}, {"draftId", current_id(c, changed)}}));
  EXPECT_EQ(reply["versions"][2]["kind"], "attachment");
  EXPECT_EQ(reply["versions"][2]["attachmentType"], "world");

  EXPECT_EQ(versions_of(changed), (std::vector<std::string>{"一只狗，两只狗", "一只猫，两只猫", "猫的旧稿"}));
  EXPECT_EQ(versions_of(untouched), (std::vector<std::string>{"这里没有"}));
  // The new version is made from the chosen text and goes on top; 最新的猫, newer but not current,
  // keeps its content.
  EXPECT_EQ(versions_of(chosen), (std::vector<std::string>{"选中的狗", "最新的猫", "选中的猫"}));
  EXPECT_EQ(run([&](Store& s) { return attachment_text(s, doc_, "world"); }), "狗城");
  EXPECT_EQ(search("猫")["total"], 0);
  // One in 猫的旧稿, two in 一只猫，两只猫, one in each of the two older versions of `chosen`, and one in 猫城.
  EXPECT_EQ(search("猫", true)["total"], 6);  // every old version still holds it
}

TEST_F(WorkSearchTest, OnlyTheListedCurrentVersionsAreReplaced) {
  std::string c = chapter("一");
  std::string first = paragraph(c, {"旧猫", "猫一"});
  std::string second = paragraph(c, {"猫二"});
  std::string old_version = run(
      [&](Store& s) { return list_versions(s, kParagraphVersions, first, std::nullopt)[1]["id"].get<std::string>(); });

  json reply = replace("猫", "狗", std::vector<std::string>{current_id(c, second)});
  EXPECT_EQ(reply["replaced"], 1);
  EXPECT_EQ(versions_of(first).front(), "猫一");
  EXPECT_EQ(versions_of(second).front(), "狗二");

  // Ids that name no current version refuse the whole call.
  struct Refused {
    const char* name;
    std::vector<std::string> ids;
    std::string failure;
  };
  // Each list begins with a valid id whose text does contain 猫, so a call that wrote before
  // checking the whole list would leave a new version of `first` behind.
  const Refused refused[] = {
      {"an old version", {current_id(c, first), old_version}, "BAD_REQUEST replace.notCurrent " + old_version},
      {"an unknown id", {current_id(c, first), "nope"}, "NOT_FOUND notFound.draft nope"},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(failure_of([&] { replace("猫", "狗", r.ids); }), r.failure) << r.name;
    EXPECT_EQ(versions_of(first), (std::vector<std::string>{"猫一", "旧猫"})) << r.name;
  }
}

TEST_F(WorkSearchTest, AReplacementThatMakesATextTooLongReplacesNothing) {
  std::string c = chapter("一");
  std::string short_one = paragraph(c, {"猫"});
  // Exactly text_limit units long, since 猫 is one unit. Replacing it with the three units of 两只狗
  // gives text_limit + 2, while 狗 keeps the length the same.
  std::string long_one = paragraph(c, {std::string(kParagraphVersions.text_limit - 1, 'x') + "猫"});
  EXPECT_EQ(failure_of([&] { replace("猫", "两只狗"); }), "TOO_LARGE replace.paragraphTooLarge " + long_one);
  // This paragraph comes first and its replacement would fit, so it shows that the refusal of a
  // later text also holds back the earlier ones.
  EXPECT_EQ(versions_of(short_one), (std::vector<std::string>{"猫"}));
  EXPECT_EQ(versions_of(long_one).size(), 1u);
  // Exactly at the limit is still allowed.
  EXPECT_EQ(replace("猫", "狗")["replaced"], 2);
}

TEST_F(WorkSearchTest, AFailureHalfWayThroughTheWritingKeepsEveryText) {
  std::string c = chapter("一");
  std::string first = paragraph(c, {"猫一"});
  std::string middle = paragraph(c, {"猫二"});
  std::string last = paragraph(c, {"猫三"});
  // The storage refuses the middle paragraph's new version, after the first one's was written.
  run([](Store& s) {
    // The trigger fires just for the content 狗二, so the insert of 狗一 succeeds before the abort.
    // Being TEMP, it belongs to the database connection that created it, and the replacement below
    // has to use that same connection to meet it.
    s.db.exec(
        "CREATE TEMP TRIGGER refuse_second BEFORE INSERT ON paragraph_drafts WHEN NEW.content = '狗二' "
        "BEGIN SELECT RAISE(ABORT, 'the disk gave up'); END");
  });
  // The database error surfaces as StorageError, which failure_of does not catch, hence the direct
  // check.
  EXPECT_THROW(replace("猫", "狗"), StorageError);
  // One version each means that the already inserted 狗一 was rolled back with its transaction.
  for (const std::string& p : {first, middle, last}) EXPECT_EQ(versions_of(p).size(), 1u);
  EXPECT_EQ(search("猫")["total"], 3);
}

TEST_F(WorkSearchTest, QueriesAreCheckedBeforeAnything) {
  EXPECT_EQ(failure_of([] { check_query(""); }), "BAD_REQUEST search.emptyQuery");
  // The limit itself is allowed; one unit more is refused, and the error carries the limit as its
  // argument.
  EXPECT_EQ(failure_of([] { check_query(std::string(kQueryLimit, 'a')); }), "none");
  EXPECT_EQ(failure_of([] { check_query(std::string(kQueryLimit + 1, 'a')); }), "BAD_REQUEST search.queryTooLong 1000");
  // An unknown document is an error and not an empty result, and the ApiError comes through the
  // transaction unchanged.
  EXPECT_EQ(failure_of([&] { run([](Store& s) {
                               return search_work(s, "nope", SearchRequest{"猫", {}});
                             }); }),
            "NOT_FOUND notFound.document nope");
}

}  // namespace
}  // namespace lectorin
