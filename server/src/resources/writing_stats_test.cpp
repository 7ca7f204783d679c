// The writing figures across rewrites, chosen versions, deletions and the
// machine's calendar days, with a clock the test moves from day to day.
#include "resources/writing_stats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

#include "errors/api_error.h"
#include "resources/attachments.h"
#include "resources/chapters.h"
#include "resources/documents.h"
#include "resources/drafts.h"
#include "resources/paragraphs.h"
#include "storage/schema.h"
#include "testing/error_code.h"
#include "testing/temp_dir.h"

namespace lectorin {
namespace {

// timegm reads the fields as UTC whatever TZ says; mktime would shift the result with the zone a
// test has set.
int64_t epoch_ms(const char* utc) {
  std::tm tm{};
  strptime(utc, "%Y-%m-%dT%H:%M:%S", &tm);
  return static_cast<int64_t>(timegm(&tm)) * 1000;
}

// Sets the machine's time zone (POSIX TZ) for one scope.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (old) old_ = old;
    // Kept apart from the value so that an unset TZ is unset again afterwards, not left as an
    // empty one.
    had_ = old != nullptr;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new zone, which SQLite's 'localtime' then follows.
    tzset();
  }
  ~TimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

struct Day {
  std::string date;
  int64_t added, removed;
  bool operator==(const Day&) const = default;
};

// Lets GoogleTest print a differing day in readable form, such as "2026-03-02 +2 -4".
std::ostream& operator<<(std::ostream& out, const Day& d) {
  return out << d.date << " +" << d.added << " -" << d.removed;
}

std::vector<Day> days_of(const json& stats) {
  std::vector<Day> out;
  for (const json& d : stats["perDay"]) out.push_back({d["date"], d["added"], d["removed"]});
  return out;
}

// Gives each test a fresh database holding one novel with one chapter. at() moves the clock, and
// everything saved afterwards carries that time, so a test lays out days of writing simply by
// calling at() between saves.
class WritingStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    migrate(db_);
    doc_ = create_document(s_, "书", "", "novel")["id"];
    chapter_ = create_chapter(s_, doc_, "第一章")["id"];
  }
  void at(const char* utc) { now_ms_ = epoch_ms(utc); }
  std::string paragraph(const std::string& chapter) { return create_paragraph(s_, doc_, chapter, "")["id"]; }
  std::string save(const std::string& paragraph_id, const std::string& text) {
    return create_version(s_, kParagraphVersions, doc_, paragraph_id, text)["id"];
  }
  json stats(int64_t days) { return document_stats(s_, doc_, days); }

  // Five days of writing, the same in every time zone: the times are UTC.
  void write_five_days() {
    std::string p1 = paragraph(chapter_);
    at("2026-03-01T15:30:00");  // 23:30 in UTC+8
    // The first text of the paragraph: 5 added.
    std::string v1 = save(p1, "一二三四五");
    at("2026-03-01T16:30:00");  // past midnight in UTC+8
    // From 5 to 7, so 2 added. This is the one change whose day depends on the zone: 2 March in
    // UTC+8, still 1 March in UTC.
    std::string v2 = save(p1, "一二三四五六七");
    at("2026-03-02T03:00:00");
    // From 7 to 3: 4 removed.
    save(p1, "一二三");

    at("2026-03-03T03:00:00");
    // Without this choice the next save would be measured from 3 and give 5 added instead of 1.
    update_paragraph(s_, doc_, chapter_, p1, v2, std::nullopt);  // back to 7: no figure
    save(p1, "一二三四五六七八");                                // one more than the chosen version
    // v1 is not the current version, so deleting it must leave the figures alone.
    delete_version(s_, kParagraphVersions, doc_, p1, v1);
    // Text saved to an attachment must show up neither in the day's figures nor in the total.
    ensure_attachment(s_, doc_, "outline");
    std::string outline = attachment_id(s_, doc_, "outline");
    create_version(s_, kAttachmentVersions, doc_, outline, "大纲不算在内");

    at("2026-03-04T03:00:00");
    save(paragraph(chapter_), "hello world");
    // Removes the 8 of p1's current text, so the day ends at 2 added and 8 removed.
    delete_paragraph(s_, doc_, chapter_, p1);

    at("2026-03-05T03:00:00");
    std::string second = create_chapter(s_, doc_, "第二章")["id"];
    save(paragraph(second), "一二三");
    save(paragraph(second), "four five six seven");
    // The two paragraphs added 3 and 4. Deleting their chapter removes 7, and both sides stay in
    // the day's figures instead of cancelling out.
    delete_chapter(s_, doc_, second);
    at("2026-03-05T04:00:00");
  }

  // Members are built in this order and destroyed in reverse, so the database closes before its
  // directory goes away, and the store never outlives the database and clock it is built on.
  TempDir dir_;
  Database db_{dir_.path() / "stats.db"};
  int64_t now_ms_ = epoch_ms("2026-03-01T00:00:00");
  // Reads now_ms_ at each call, so at() takes effect at once.
  ClockIds clock_{[this] { return now_ms_; }};
  Store s_{db_, clock_};
  std::string doc_, chapter_;
};

TEST_F(WritingStatsTest, DaysFollowTheMachinesTimeZone) {
  // Written once and read under both zones below, which shows that the zone matters when figures
  // are read, not when they are stored.
  write_five_days();
  struct Case {
    const char* zone;
    std::vector<Day> days;
  };
  // POSIX TZ turns the sign round: "CST-8" is eight hours ahead of UTC. Between the cases only the
  // first two days differ, 5 and 2 added against 7 and 0.
  const Case cases[] = {
      {"CST-8",
       {{"2026-03-01", 5, 0}, {"2026-03-02", 2, 4}, {"2026-03-03", 1, 0}, {"2026-03-04", 2, 8}, {"2026-03-05", 7, 7}}},
      {"UTC0",
       {{"2026-03-01", 7, 0}, {"2026-03-02", 0, 4}, {"2026-03-03", 1, 0}, {"2026-03-04", 2, 8}, {"2026-03-05", 7, 7}}},
  };
  for (const Case& c : cases) {
    // Lives for one round of the loop, so the old zone is back before the next case sets its own.
    TimeZone zone(c.zone);
    json figures = stats(5);
    EXPECT_EQ(days_of(figures), c.days) << c.zone;
    EXPECT_EQ(figures["today"], 7) << c.zone;
    EXPECT_EQ(figures["total"], 2) << c.zone;  // "hello world"; the outline is not counted
  }
}

TEST_F(WritingStatsTest, TheWindowEndsTodayWithEmptyDaysIncluded) {
  TimeZone zone("CST-8");
  write_five_days();
  std::vector<Day> days = days_of(stats(7));
  ASSERT_EQ(days.size(), 7u);
  // Seven days ending on 5 March reach back to 27 February, since February 2026 has 28 days.
  EXPECT_EQ(days.front(), (Day{"2026-02-27", 0, 0}));
  EXPECT_EQ(days[1], (Day{"2026-02-28", 0, 0}));
  EXPECT_EQ(days.back(), (Day{"2026-03-05", 7, 7}));
  // Two days on with nothing written: today falls to 0, while the total stays 2 because it comes
  // from the texts.
  at("2026-03-07T03:00:00");
  json later = stats(2);
  EXPECT_EQ(days_of(later), (std::vector<Day>{{"2026-03-06", 0, 0}, {"2026-03-07", 0, 0}}));
  EXPECT_EQ(later["today"], 0);
  EXPECT_EQ(later["total"], 2);
}

TEST_F(WritingStatsTest, GoalIsKeptClearedAndChecked) {
  // Each field has two levels: std::nullopt leaves the stored value alone, while an optional that
  // is present but holds nothing clears it, as the third update does.
  json set = update_document(
      s_, doc_, {std::nullopt, std::nullopt, std::optional<int64_t>(80000), std::optional<std::string>("2027-02-28")});
  EXPECT_EQ(set["target"], 80000);
  EXPECT_EQ(set["deadline"], "2027-02-28");
  json renamed = update_document(s_, doc_, {std::string("新书名"), std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(renamed["target"], 80000);  // left out, kept
  EXPECT_EQ(stats(1)["deadline"], "2027-02-28");
  json cleared =
      update_document(s_, doc_, {std::nullopt, std::nullopt, std::optional<int64_t>(), std::optional<std::string>()});
  EXPECT_TRUE(cleared["target"].is_null());
  EXPECT_TRUE(cleared["deadline"].is_null());

  // The second member only labels a failure. Each value is tried in an update of its own, so one
  // refusal cannot hide another.
  const std::pair<int64_t, const char*> refused_targets[] = {{0, "zero"}, {-5, "negative"}, {2000000000, "huge"}};
  for (const auto& [target, why] : refused_targets) {
    EXPECT_EQ(code_of([&] {
                update_document(s_, doc_, {{}, {}, std::optional<int64_t>(target), {}});
              }),
              err::kBadRequest)
        << why;
  }
  // Some are badly formed, such as a month without its leading zero; others are well formed but
  // name no real day, as 2027 has no 29 February.
  const char* refused_dates[] = {"2027-02-29", "2027-13-01", "2027-1-01", "27-01-01", "2027/01/01", "tomorrow", ""};
  for (const char* date : refused_dates) {
    EXPECT_EQ(code_of([&] {
                update_document(s_, doc_, {{}, {}, {}, std::optional<std::string>(date)});
              }),
              err::kBadRequest)
        << date;
  }
  // The same day in a leap year passes, so the check knows the calendar and not just the pattern.
  EXPECT_TRUE(is_calendar_date("2028-02-29"));
  EXPECT_TRUE(get_document(s_, doc_)["target"].is_null());  // nothing refused was stored
}

TEST_F(WritingStatsTest, RefusesWindowsOutOfRangeAndUnknownDocuments) {
  // 0 and 367 lie just outside the permitted range and 366 is its last value. The unknown document
  // is asked for with a valid 30, so that the range check cannot be what refuses it.
  EXPECT_EQ(code_of([&] { stats(0); }), err::kBadRequest);
  EXPECT_EQ(code_of([&] { stats(367); }), err::kBadRequest);
  EXPECT_EQ(stats(366)["perDay"].size(), 366u);
  EXPECT_EQ(code_of([&] { document_stats(s_, "missing", 30); }), err::kNotFound);
}

// A database kept before the writing figures existed: what its versions say
// was written each day is there once it is opened, and the saves after it
// are compared with the counts the migration kept.
TEST(WritingStatsHistory, IsFilledInFromTheVersionsOfAnOlderDatabase) {
  TimeZone zone("UTC0");
  TempDir dir;
  Database db{dir.path() / "older.db"};
  // Stops at the first schema version, so that the rows below go in before the later migration
  // steps run.
  migrate_to(db, 1);
  // Book p1 goes 5, 7, 3 over two days, and p2 goes from nothing to 2 and stays at 2. The second
  // book and the outline are there to show that neither leaks into the figures.
  db.exec(R"sql(
INSERT INTO documents (id, title, template_id, time_created, time_updated) VALUES
  ('book', '书', 'novel', '2026-03-01T01:00:00.000Z', '2026-03-03T09:00:00.000Z'),
  ('other', '别的书', 'novel', '2026-03-01T01:00:00.000Z', '2026-03-02T09:00:00.000Z');
INSERT INTO chapters (id, document_id, title, position, time_created) VALUES
  ('c1', 'book', '第一章', 0, '2026-03-01T01:00:00.000Z'),
  ('c2', 'other', '第一章', 0, '2026-03-01T01:00:00.000Z');
INSERT INTO paragraphs (id, chapter_id, position, current_draft_id, time_created) VALUES
  ('p1', 'c1', 0, 'v2', '2026-03-01T01:00:00.000Z'),
  ('p2', 'c1', 1, '', '2026-03-03T01:00:00.000Z'),
  ('q1', 'c2', 0, 'w1', '2026-03-01T01:00:00.000Z');
INSERT INTO paragraph_drafts (id, paragraph_id, content, time_created) VALUES
  ('v1', 'p1', '一二三四五', '2026-03-01T02:00:00.000Z'),
  ('v2', 'p1', '一二三四五六七', '2026-03-02T02:00:00.000Z'),
  ('v3', 'p1', '一二三', '2026-03-02T03:00:00.000Z'),
  ('v4', 'p2', 'hello world', '2026-03-03T02:00:00.000Z'),
  ('v5', 'p2', 'goodbye world', '2026-03-03T03:00:00.000Z'),
  ('w1', 'q1', '别的书的字不算', '2026-03-02T02:00:00.000Z');
INSERT INTO attachments (id, document_id, type, current_draft_id, time_created) VALUES
  ('a1', 'book', 'outline', 'o1', '2026-03-02T01:00:00.000Z');
INSERT INTO attachment_drafts (id, attachment_id, content, time_created) VALUES
  ('o1', 'a1', '大纲不算在内', '2026-03-02T01:00:00.000Z');
)sql");

  // Runs the remaining steps, which have to derive the daily changes from the drafts inserted
  // above.
  migrate(db);
  int64_t now_ms = epoch_ms("2026-03-03T12:00:00");
  ClockIds clock{[&now_ms] { return now_ms; }};
  Store s{db, clock};
  json figures = document_stats(s, "book", 3);
  EXPECT_EQ(days_of(figures), (std::vector<Day>{{"2026-03-01", 5, 0}, {"2026-03-02", 2, 4}, {"2026-03-03", 2, 0}}));
  EXPECT_EQ(figures["total"], 9);  // the chosen 7 of p1, and p2's newest 2
  EXPECT_EQ(figures["today"], 2);

  // Compared with the chosen version, not the newest one saved.
  create_version(s, kParagraphVersions, "book", "p1", "一二三四五六七八");
  // From the chosen 7 to 8 is 1, on top of the day's 2. Measured from v3, the newest save with 3,
  // the day would show 7.
  EXPECT_EQ(document_stats(s, "book", 1)["perDay"][0], (json{{"date", "2026-03-03"}, {"added", 3}, {"removed", 0}}));
  // The new text's 8 and p2's 2.
  EXPECT_EQ(document_stats(s, "book", 1)["total"], 10);
}

}  // namespace
}  // namespace lectorin
