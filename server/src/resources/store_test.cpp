// The resource modules against a real database in a temporary folder.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "errors/api_error.h"
#include "export/markdown_export.h"
#include "resources/attachments.h"
#include "resources/chapters.h"
#include "resources/conversations.h"
#include "resources/document_text.h"
#include "resources/documents.h"
#include "resources/drafts.h"
#include "resources/paragraphs.h"
#include "resources/turns.h"
#include "storage/data_service.h"
#include "testing/error_code.h"
#include "testing/temp_dir.h"

namespace lectorin {
namespace {

// Gives every test its own temporary folder and an open database in it, so no test sees the rows
// of another. The helpers each run their work as a separate transaction, as separate requests
// would.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { data_.open(); }

  template <class Work>
  auto run(Work&& work) {
    // Passes on what the work returns, and lets its exceptions through to the test.
    return data_.transact(std::forward<Work>(work));
  }

  // A document with one chapter holding one paragraph.
  struct Book {
    // Ids only; the rows are read again whenever a test needs their present state.
    std::string doc, chapter, paragraph;
  };
  // The paragraph starts without any version, so tests that need text call save first.
  Book make_book(const std::string& title = "书") {
    return run([&](Store& s) {
      Book b;
      b.doc = create_document(s, title, "", "novel")["id"];
      b.chapter = create_chapter(s, b.doc, "第一章")["id"];
      b.paragraph = create_paragraph(s, b.doc, b.chapter, "")["id"];
      return b;
    });
  }
  // Returns the new version's id. Saving also makes that version current.
  std::string save(const Book& b, const std::string& text) {
    return run([&](Store& s) {
      return create_version(s, kParagraphVersions, b.doc, b.paragraph, text)["id"].get<std::string>();
    });
  }
  std::string current(const Book& b) {
    // Reads the stored id of the first paragraph, not its text: the text would fall back to the
    // newest version and hide an id that was cleared.
    return run([&](Store& s) { return list_paragraphs(s, b.doc, b.chapter)[0]["currentDraftId"].get<std::string>(); });
  }

  // Must stay above data_. Members are built in order and destroyed in reverse, so the folder
  // exists before the service gets its path and outlasts the service.
  TempDir dir_;
  DataService data_{dir_.path()};
};

TEST_F(StoreTest, DocumentsListMostRecentlyChangedFirst) {
  Book first = make_book("first");
  Book second = make_book("second");
  auto titles = [&] {
    // Each call lists the documents afresh, so the two checks see the state before and after the
    // save.
    json docs = run([](Store& s) { return list_documents(s); });
    return std::vector<std::string>{docs[0]["title"], docs[1]["title"]};
  };
  // The second document was created last. Equal times would give the same order, because the rowid
  // decides then.
  EXPECT_EQ(titles(), (std::vector<std::string>{"second", "first"}));
  // Only a paragraph gets a new version here; the document moves up because create_version touches
  // it.
  save(first, "a change deep inside the first document");
  EXPECT_EQ(titles(), (std::vector<std::string>{"first", "second"}));
  (void)second;
}

TEST_F(StoreTest, DeletingTheCurrentVersionMakesTheNewestRemainingCurrent) {
  Book b = make_book();
  std::string v1 = save(b, "one");
  std::string v2 = save(b, "two");
  std::string v3 = save(b, "three");
  EXPECT_EQ(current(b), v3);
  // Makes the oldest version current, so that deleting it has to choose between v2 and v3.
  run([&](Store& s) { update_paragraph(s, b.doc, b.chapter, b.paragraph, v1, std::nullopt); });
  run([&](Store& s) { delete_version(s, kParagraphVersions, b.doc, b.paragraph, v1); });
  // The newest one left is v3. Taking the version next in age to the deleted one would give v2 and
  // fail here.
  EXPECT_EQ(current(b), v3);
  run([&](Store& s) { delete_version(s, kParagraphVersions, b.doc, b.paragraph, v2); });
  EXPECT_EQ(current(b), v3);  // deleting another version leaves the current one alone
  // Now v3 is the last version, and deleting it must clear the current id instead of keeping one
  // without a row.
  run([&](Store& s) { delete_version(s, kParagraphVersions, b.doc, b.paragraph, v3); });
  EXPECT_EQ(current(b), "");
}

TEST_F(StoreTest, IdsOfAnotherDocumentAreRefused) {
  Book mine = make_book();
  Book other = make_book();
  std::string foreign_draft = save(other, "theirs");
  // The chapter exists, so the answer is WRONG_DOCUMENT and not NOT_FOUND.
  EXPECT_EQ(code_of([&] { run([&](Store& s) { list_paragraphs(s, mine.doc, other.chapter); }); }), err::kWrongDocument);
  EXPECT_EQ(code_of([&] {
              // Here the document, chapter and paragraph fit together and only the version is
              // foreign, so the refusal has to come from the check on the version's owner.
              run([&](Store& s) { update_paragraph(s, mine.doc, mine.chapter, mine.paragraph, foreign_draft, {}); });
            }),
            err::kWrongDocument);
  EXPECT_EQ(code_of([&] { run([&](Store& s) { require_paragraph(s, mine.doc, mine.chapter, other.paragraph); }); }),
            err::kWrongDocument);
  // An id that exists nowhere gets the other code.
  EXPECT_EQ(code_of([&] { run([&](Store& s) { get_document(s, "nope"); }); }), err::kNotFound);
}

TEST_F(StoreTest, ReorderNeedsEveryChapterExactlyOnce) {
  Book b = make_book();
  std::string second = run([&](Store& s) { return create_chapter(s, b.doc, "第二章")["id"].get<std::string>(); });
  // The new chapter was created last and is put first, so a reorder that did nothing would fail
  // the check below.
  run([&](Store& s) { reorder_chapters(s, b.doc, {second, b.chapter}); });
  json chapters = run([&](Store& s) { return list_chapters(s, b.doc); });
  EXPECT_EQ(chapters[0]["id"], second);
  // One list leaves a chapter out, one repeats a chapter, and one adds an unknown id. The second
  // has the right length, so comparing lengths alone would let it through.
  const std::vector<std::vector<std::string>> refused = {{second}, {second, second}, {second, b.chapter, "x"}};
  for (const auto& order : refused) {
    EXPECT_EQ(code_of([&] { run([&](Store& s) { reorder_chapters(s, b.doc, order); }); }), err::kBadRequest);
  }
}

TEST_F(StoreTest, DeletingAChapterTakesItsConversationsAlong) {
  Book b = make_book();
  std::string draft = save(b, "text");
  // One conversation is about a paragraph inside the chapter, one about the chapter and one about
  // the whole document. Deleting the chapter must reach the first although it names the paragraph
  // as its target.
  run([&](Store& s) {
    create_conversation(s, b.doc, {"paragraph_review", b.paragraph, draft, ""});
    create_conversation(s, b.doc, {"chapter_review", b.chapter, "", ""});
    create_conversation(s, b.doc, {"casual", b.doc, "", ""});
  });
  run([&](Store& s) { delete_chapter(s, b.doc, b.chapter); });
  auto count = run([&](Store& s) {
    auto st = s.db.prepare("SELECT COUNT(*) FROM conversations");
    st.step();
    return st.integer(0);
  });
  EXPECT_EQ(count, 1);  // only the casual one is left
}

TEST_F(StoreTest, DeletingAParagraphOrAVersionTakesOnlyTheConversationsAboutIt) {
  struct Case {
    const char* name;
    std::function<void(Store&, const Book&, const std::string& older, const std::string& newer)> remove;
    std::vector<std::string> left;  // the names of the conversations that stay
  };
  // Each case lists what stays, in the order the conversations are created below, since the result
  // is compared as a sequence.
  const std::vector<Case> cases = {
      {"the paragraph",
       [](Store& s, const Book& b, const std::string&, const std::string&) {
         delete_paragraph(s, b.doc, b.chapter, b.paragraph);
       },
       {"chapter", "casual", "sibling"}},
      {"its older version",
       [](Store& s, const Book& b, const std::string& older, const std::string&) {
         delete_version(s, kParagraphVersions, b.doc, b.paragraph, older);
       },
       {"newer", "chapter", "casual", "sibling"}},
  };
  for (const Case& c : cases) {
    // Both cases share one database, so each makes its own book and the query further down filters
    // by document.
    Book b = make_book();
    std::string older = save(b, "旧");
    std::string newer = save(b, "新");
    std::map<std::string, std::string> names;  // id -> name
    run([&](Store& s) {
      // A second paragraph in the same chapter shows that a deletion doesn't spread to its
      // neighbours.
      std::string sibling = create_paragraph(s, b.doc, b.chapter, "")["id"];
      auto add = [&](const std::string& name, const ConversationTarget& target) {
        // Ids are new on every run, so the conversations are remembered by name to compare them
        // with the table above.
        names[create_conversation(s, b.doc, target)["id"]] = name;
      };
      add("older", {"paragraph_review", b.paragraph, older, ""});
      add("newer", {"paragraph_review", b.paragraph, newer, ""});
      add("chapter", {"chapter_review", b.chapter, "", ""});
      add("casual", {"casual", b.doc, "", ""});
      add("sibling", {"paragraph_review", sibling, "", ""});
    });
    run([&](Store& s) { c.remove(s, b, older, newer); });
    std::vector<std::string> left = run([&](Store& s) {
      // Ordering by rowid gives the order of creation. After the older version is deleted, that
      // reads newer, chapter, casual, sibling.
      auto st = s.db.prepare("SELECT id FROM conversations WHERE document_id = ? ORDER BY rowid");
      st.bind(1, b.doc);
      std::vector<std::string> kept;
      while (st.step()) kept.push_back(names[st.text(0)]);
      // An id that add never saw would turn up as an empty name and fail the comparison.
      return kept;
    });
    EXPECT_EQ(left, c.left) << "deleting " << c.name;
  }
}

TEST_F(StoreTest, ParagraphReviewRecordsTheParagraphsChapter) {
  Book b = make_book();
  json conversation = run([&](Store& s) {
    // The target names only the paragraph, so the chapter id checked below has to be looked up
    // when the conversation is created.
    return create_conversation(s, b.doc, {"paragraph_review", b.paragraph, "", ""});
  });
  EXPECT_EQ(conversation["chapterId"], b.chapter);
  // A kind of conversation that isn't known is refused as a bad request.
  EXPECT_EQ(code_of([&] { run([&](Store& s) {
                            create_conversation(s, b.doc, {"gossip", b.doc, "", ""});
                          }); }),
            err::kBadRequest);
}

TEST_F(StoreTest, AnswersCountInTheOrderTheyArrive) {
  Book b = make_book();
  std::string conv = run([&](Store& s) {
    return create_conversation(s, b.doc, {"casual", b.doc, "", ""})["id"].get<std::string>();
  });
  std::string turn =
      run([&](Store& s) { return create_turn(s, b.doc, conv, "问题", false, std::nullopt)["id"].get<std::string>(); });
  run([&](Store& s) { add_answer(s, turn, {"first", "thought"}); });
  // The second answer is added after the first and becomes the current one. Indexes start at 0, so
  // the current index is 1 and the first answer keeps its place at 0.
  json turn_after = run([&](Store& s) { return add_answer(s, turn, {"second", ""}); });
  EXPECT_EQ(turn_after["currentAnswerIndex"], 1);
  EXPECT_EQ(turn_after["answers"][0]["thinking"], "thought");
  EXPECT_EQ(turn_after["question"]["questionVisible"], false);
  // Goes back to the earlier answer; the list is then read in a new transaction to show that the
  // choice was stored.
  run([&](Store& s) { select_answer(s, b.doc, turn, conv, 0); });
  json listed = run([&](Store& s) { return list_turns(s, b.doc, conv); });
  EXPECT_EQ(listed[0]["currentAnswerIndex"], 0);
  // With two answers the last index is 1, so 2 is the first one out of range.
  EXPECT_EQ(code_of([&] { run([&](Store& s) { select_answer(s, b.doc, turn, conv, 2); }); }), err::kBadRequest);
}

TEST_F(StoreTest, AttachmentsFollowTheTemplate) {
  std::string doc = run([](Store& s) { return create_document(s, "essay", "", "essay")["id"].get<std::string>(); });
  run([&](Store& s) { ensure_attachment(s, doc, "thesis"); });
  // The second call must find the attachment made by the first, so the list still has one entry.
  json again = run([&](Store& s) { return ensure_attachment(s, doc, "thesis"); });
  EXPECT_EQ(run([&](Store& s) { return list_attachments(s, doc); }).size(), 1u);
  EXPECT_EQ(again["type"], "thesis");
  // The essay template takes "thesis" but not "characters", so the type is checked against the
  // document's own template.
  EXPECT_EQ(code_of([&] { run([&](Store& s) { ensure_attachment(s, doc, "characters"); }); }), err::kBadRequest);
}

TEST_F(StoreTest, FailedImportLeavesNothingBehind) {
  std::vector<SplitChapter> chapters = {{"一", {"甲", "乙"}}, {"二", {"丙"}}};
  // The import itself succeeds and the exception comes after it, in the same transaction.
  // Everything written by then, one document, two chapters and three paragraphs with their
  // versions, has to be rolled back.
  EXPECT_THROW(run([&](Store& s) {
                 import_document(s, "导入", "novel", chapters);
                 throw std::runtime_error("disk trouble half way");
               }),
               std::runtime_error);
  EXPECT_TRUE(run([](Store& s) { return list_documents(s); }).empty());
  auto paragraphs = run([](Store& s) {
    // The versions are counted as well, because rows left in that table wouldn't show in the
    // document list.
    auto st = s.db.prepare("SELECT COUNT(*) FROM paragraph_drafts");
    st.step();
    return st.integer(0);
  });
  EXPECT_EQ(paragraphs, 0);
}

TEST_F(StoreTest, ExportHasTitleChaptersAndCurrentTexts) {
  json doc = run([](Store& s) {
    // The second chapter has no paragraphs and must still come out with its heading.
    return import_document(s, "长夜", "novel", {{"第一章 风起", {"甲段。", "乙段。"}}, {"第二章", {}}});
  });
  std::string markdown = run([&](Store& s) { return write_markdown(read_for_export(s, doc["id"], false, "zh")); });
  // Both texts are found through the versions that the import saved, so this also checks the way
  // back from import to export, including the order of chapters and paragraphs.
  EXPECT_EQ(markdown, "# 长夜\n\n## 第一章 风起\n\n甲段。\n\n乙段。\n\n## 第二章\n");
}

}  // namespace
}  // namespace lectorin
