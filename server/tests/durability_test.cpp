// What the writer's data survives: restarts, crashes in the middle of a
// write, and a damaged database file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <thread>

#include "server_process.h"
#include "sqlite_file.h"

namespace lectorin {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Everything the page can read back, in one value.
json snapshot(const ServerProcess& server) {
  json out = {{"documents", server.call("documents.list")}, {"settings", server.call("settings.get")}};
  for (const json& doc : out["documents"]) {
    json in_doc = {{"docId", doc["id"]}};
    for (const json& chapter : server.call("chapters.list", in_doc)) {
      json in_chapter = {{"docId", doc["id"]}, {"chapterId", chapter["id"]}};
      out["chapters"].push_back(chapter);
      for (const json& paragraph : server.call("paragraphs.list", in_chapter)) {
        json in_paragraph = in_chapter;
        in_paragraph["paragraphId"] = paragraph["id"];
        out["paragraphs"].push_back(paragraph);
        out["versions"].push_back(server.call("paragraphDrafts.list", in_paragraph));
      }
    }
    for (const json& attachment : server.call("attachments.list", in_doc)) {
      out["attachments"].push_back(attachment);
      out["versions"].push_back(
          server.call("attachmentDrafts.list", {{"docId", doc["id"]}, {"type", attachment["type"]}}));
    }
    json casual = {{"docId", doc["id"]}, {"type", "casual"}, {"parentId", doc["id"]}};
    for (const json& conv : server.call("conversations.list", casual)) {
      out["conversations"].push_back(conv);
      out["turns"].push_back(server.call("turns.list", {{"docId", doc["id"]}, {"convId", conv["id"]}}));
    }
  }
  return out;
}

void fill_with_writing(const ServerProcess& server) {
  std::string doc = server.call("documents.create", {{"title", "长夜"}, {"description", "草稿"}})["id"];
  std::string chapter = server.call("chapters.create", {{"docId", doc}, {"title", "第一章"}})["id"];
  std::string paragraph = server.call("paragraphs.create", {{"docId", doc}, {"chapterId", chapter}})["id"];
  json where = {{"docId", doc}, {"chapterId", chapter}, {"paragraphId", paragraph}};
  std::string first;
  for (const char* text : {"一稿", "二稿", "三稿"}) {
    json body = where;
    body["content"] = text;
    std::string id = server.call("paragraphDrafts.create", body)["id"];
    if (first.empty()) first = id;
  }
  where["currentDraftId"] = first;
  server.call("paragraphs.update", where);
  server.call("attachments.ensure", {{"docId", doc}, {"type", "outline"}});
  server.call("attachmentDrafts.create", {{"docId", doc}, {"type", "outline"}, {"content", "大纲"}});
  std::string conv = server.call("conversations.create", {{"docId", doc}, {"type", "casual"}, {"parentId", doc}})["id"];
  server.call("turns.create", {{"docId", doc}, {"convId", conv}, {"question", "问"}, {"answer", "答"}});
  server.call("turns.create", {{"docId", doc}, {"convId", conv}, {"question", "再问"}});
  server.call("settings.update", {{"apiKey", "sk-durable-key-1234"}, {"style", "praise"}, {"showThinking", false}});
}

TEST(DurabilityTest, RestartsKeepEverything) {
  ServerProcess server;
  fill_with_writing(server);
  json before = snapshot(server);
  ASSERT_EQ(before["turns"][0].size(), 2u);

  server.restart();
  EXPECT_EQ(snapshot(server), before) << "after a clean restart";
  server.kill9();
  server.start();
  EXPECT_EQ(snapshot(server), before) << "after SIGKILL";
}

// A novel of `chapters` chapters of `lines` lines each, in the form the importer splits.
std::string novel_text(int chapters, int lines) {
  std::string text;
  for (int chapter = 1; chapter <= chapters; ++chapter) {
    text += "第" + std::to_string(chapter) + "章 远行\n";
    for (int line = 0; line < lines; ++line) text += "他沿着河岸慢慢地走，看见远处的灯火一盏一盏亮起来。\n";
    text += "\n";
  }
  return text;
}

struct ImportedRows {
  std::string documents, chapters, paragraphs, current_versions;
  bool operator==(const ImportedRows&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const ImportedRows& rows) {
    return out << rows.documents << " documents, " << rows.chapters << " chapters, " << rows.paragraphs
               << " paragraphs, " << rows.current_versions << " with a current version";
  }
};

ImportedRows imported_rows(SqliteFile& db, const std::string& title) {
  const std::string chapters = "SELECT c.id FROM chapters c JOIN documents d ON d.id = c.document_id WHERE d.title = ?";
  const std::string paragraphs =
      "SELECT p.id, p.current_draft_id FROM paragraphs p WHERE p.chapter_id IN (" + chapters + ")";
  return {
      db.value("SELECT COUNT(*) FROM documents WHERE title = ?", title),
      db.value("SELECT COUNT(*) FROM (" + chapters + ")", title),
      db.value("SELECT COUNT(*) FROM (" + paragraphs + ")", title),
      db.value("SELECT COUNT(*) FROM (" + paragraphs +
                   ") p JOIN paragraph_drafts v "
                   "ON v.id = p.current_draft_id AND v.paragraph_id = p.id",
               title),
  };
}

// Rows whose owner is gone: what a half-undone write would leave behind.
std::string orphan_rows(SqliteFile& db) {
  return db.value(
      "SELECT (SELECT COUNT(*) FROM chapters WHERE document_id NOT IN (SELECT id FROM documents))"
      " + (SELECT COUNT(*) FROM paragraphs WHERE chapter_id NOT IN (SELECT id FROM chapters))"
      " + (SELECT COUNT(*) FROM paragraph_drafts WHERE paragraph_id NOT IN (SELECT id FROM paragraphs))"
      " + (SELECT COUNT(*) FROM attachment_drafts WHERE attachment_id NOT IN (SELECT id FROM attachments))");
}

// A version the server said it saved: where, which id, what text.
struct AnsweredSave {
  const char* table;
  std::string id, content;
};

// What one run of writing sent before the server died.
struct Writing {
  std::mutex mutex;  // guards the members below
  std::vector<AnsweredSave> saves;
  std::vector<std::string> imports_sent, imports_answered;
};

// Saves versions of a paragraph and of the outline, one after another, until the server goes away.
void keep_saving(const ServerProcess& server, const json& paragraph, const std::string& doc, int round, Writing& out) {
  try {
    for (int i = 0;; ++i) {
      std::string content = "第" + std::to_string(round) + "轮第" + std::to_string(i) + "稿：" + std::string(300, 'x');
      bool outline = i % 3 == 2;
      json body = outline ? json{{"docId", doc}, {"type", "outline"}} : paragraph;
      body["content"] = content;
      std::string id = server.call(outline ? "attachmentDrafts.create" : "paragraphDrafts.create", body)["id"];
      std::lock_guard guard(out.mutex);
      out.saves.push_back({outline ? "attachment_drafts" : "paragraph_drafts", id, content});
    }
  } catch (const std::exception&) {
    // The connection dies with the server.
  }
}

// Imports the text again and again, with a pause before each so that saves
// run between the imports too.
void keep_importing(const ServerProcess& server, const std::string& text, int round, std::chrono::microseconds pause,
                    Writing& out) {
  try {
    for (int i = 0;; ++i) {
      std::this_thread::sleep_for(pause);
      std::string title = "import-" + std::to_string(round) + "-" + std::to_string(i);
      {
        std::lock_guard guard(out.mutex);
        out.imports_sent.push_back(title);
      }
      server.call("documents.importText", {{"title", title}, {"content", text}});
      std::lock_guard guard(out.mutex);
      out.imports_answered.push_back(title);
    }
  } catch (const std::exception&) {
  }
}

// The data after the crash: sound, every answered save there, every import whole or absent.
void expect_survived(SqliteFile& db, Writing& writing, const ImportedRows& whole) {
  EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(orphan_rows(db), "0");
  for (const AnsweredSave& save : writing.saves) {
    EXPECT_EQ(db.value(std::string("SELECT content FROM ") + save.table + " WHERE id = ?", save.id), save.content)
        << "answered save " << save.id << " in " << save.table;
  }
  for (const std::string& title : writing.imports_sent) {
    ImportedRows rows = imported_rows(db, title);
    bool answered = std::count(writing.imports_answered.begin(), writing.imports_answered.end(), title) > 0;
    if (rows.documents == "0" && !answered) {
      EXPECT_EQ(rows, (ImportedRows{"0", "0", "0", "0"})) << title;
    } else {
      EXPECT_EQ(rows, whole) << title << (answered ? " (answered)" : " (not answered)");
    }
  }
}

TEST(DurabilityTest, KillDuringSavesAndImportsLosesNothingAnswered) {
  constexpr unsigned kSeed = 20261215;  // fixed, so the delays of a failing run can be replayed
  constexpr int kRounds = 100;
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  ServerProcess server;
  const std::string text = novel_text(20, 30);
  std::string doc = server.call("documents.create", {{"title", "长夜"}})["id"];
  std::string chapter = server.call("chapters.create", {{"docId", doc}, {"title", "第一章"}})["id"];
  json paragraph = {{"docId", doc}, {"chapterId", chapter}};
  paragraph["paragraphId"] = server.call("paragraphs.create", paragraph)["id"];
  server.call("attachments.ensure", {{"docId", doc}, {"type", "outline"}});
  // An import left to finish shows what a whole one holds, and how long it takes.
  auto started = std::chrono::steady_clock::now();
  server.call("documents.importText", {{"title", "whole"}, {"content", text}});
  auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  server.kill9();
  ImportedRows whole = [&] {
    SqliteFile db(server.database_file());
    return imported_rows(db, "whole");
  }();
  ASSERT_EQ(whole.documents, "1");
  ASSERT_GT(std::stoi(whole.chapters), 15);
  ASSERT_EQ(whole.current_versions, whole.paragraphs);

  std::mt19937 random(kSeed);
  // Calls wait at first for the database to open and the start-up backup;
  // past that, the window spans a few imports with saves between them.
  std::uniform_int_distribution<int64_t> delay(0, took.count() * 3 + 150000);
  size_t saves = 0, imports_whole = 0, imports_cut = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto wait = std::chrono::microseconds(delay(random));
    server.start();
    Writing writing;
    std::thread saver([&] { keep_saving(server, paragraph, doc, round, writing); });
    std::thread importer([&] { keep_importing(server, text, round, took / 2, writing); });
    std::this_thread::sleep_for(wait);
    server.kill9();
    saver.join();
    importer.join();

    SqliteFile db(server.database_file());
    expect_survived(db, writing, whole);
    saves += writing.saves.size();
    imports_whole += writing.imports_answered.size();
    imports_cut += writing.imports_sent.size() - writing.imports_answered.size();
    if (::testing::Test::HasFailure()) break;  // one broken round says enough
  }
  std::cout << "[          ] an import takes " << took.count() / 1000 << " ms; " << kRounds
            << " kills; answered saves checked: " << saves << ", imports answered: " << imports_whole
            << ", cut by the kill: " << imports_cut << "\n";
}

std::vector<fs::path> backups_of(const ServerProcess& server) {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(server.data_dir() / "backups", ignored)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("lectorin-", 0) == 0 && entry.path().extension() == ".db") found.push_back(entry.path());
  }
  return found;
}

// The backup is written off the request path, so the test waits for it.
bool wait_for_backups(const ServerProcess& server, size_t count) {
  for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
    if (backups_of(server).size() >= count) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(DurabilityTest, StartWritesASoundBackup) {
  ServerProcess server;
  ASSERT_TRUE(wait_for_backups(server, 1));
  SqliteFile backup(backups_of(server).front());
  EXPECT_EQ(backup.value("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(backup.value("SELECT COUNT(*) FROM documents"), "0");
}

TEST(DurabilityTest, DamagedDatabaseIsSetAsideNewestBackupRestoredAndTheWriterTold) {
  ServerProcess server;
  EXPECT_EQ(server.call("system.status")["recovery"], nullptr);
  std::string doc = server.call("documents.create", {{"title", "不能丢的文字"}})["id"];
  server.restart();  // the start-up backup now holds the document
  ASSERT_TRUE(wait_for_backups(server, 2));
  server.stop();
  std::string newest_backup = [&] {
    auto found = backups_of(server);
    std::sort(found.begin(), found.end());
    return found.back().filename().string();
  }();

  const std::string garbage(8192, '\x5a');
  std::ofstream(server.database_file(), std::ios::binary | std::ios::trunc) << garbage;
  server.start();

  EXPECT_EQ(server.call("documents.get", {{"docId", doc}})["title"], "不能丢的文字");
  std::vector<fs::path> set_aside;
  for (const auto& entry : fs::directory_iterator(server.data_dir())) {
    std::string name = entry.path().filename().string();
    bool companion = name.ends_with("-wal") || name.ends_with("-shm");
    if (name.rfind("lectorin.db.damaged-", 0) == 0 && !companion) set_aside.push_back(entry.path());
  }
  ASSERT_EQ(set_aside.size(), 1u);
  std::ifstream kept(set_aside[0], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), garbage) << "the damaged file is kept untouched";

  // Told on standard error, and to the page, which shows it on the home page.
  EXPECT_NE(server.log().find("and the backup " + newest_backup + " was restored"), std::string::npos) << server.log();
  json recovery = server.call("system.status")["recovery"];
  EXPECT_EQ(recovery["backup"], newest_backup);
  EXPECT_EQ(recovery["keptAs"], set_aside[0].string());
  EXPECT_EQ(recovery["reason"], "file is not a database");
  EXPECT_TRUE(std::regex_match(recovery["time"].get<std::string>(), std::regex(R"(^\d{4}-\d\d-\d\dT[\d:.]{12}Z$)")))
      << recovery;

  server.call("documents.create", {{"title", "之后的文字"}});
  EXPECT_EQ(server.call("documents.list").size(), 2u);
  server.restart();  // the next run repaired nothing
  EXPECT_EQ(server.call("system.status")["recovery"], nullptr);
}

// The files of a folder with their sizes and times: what "untouched" means.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> listing(const fs::path& folder) {
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
  }
  return files;
}

// A new data directory is used from the next start, and until then the page
// is told both. After the restart into the empty folder, the status names the
// previous one while the new one holds no work, and nothing there is touched.
TEST(DurabilityTest, ANewDataDirectoryNamesTheWorksLeftInThePreviousOne) {
  ServerProcess server;
  std::string previous = server.data_dir().string();
  server.call("documents.create", {{"title", "旧作"}});
  json before = server.call("settings.get");
  EXPECT_EQ(before["dataDir"], previous);
  EXPECT_EQ(before["dataDirInUse"], previous);

  std::string fresh = (server.root() / "新的目录").string();
  json changed = server.call("settings.update", {{"dataDir", fresh}});
  EXPECT_EQ(changed["dataDir"], fresh);
  EXPECT_EQ(changed["dataDirInUse"], previous) << "in use until the restart";
  EXPECT_EQ(server.call("system.status")["previousDataDir"], nullptr);

  server.stop();
  auto untouched = listing(previous);
  server.start();
  EXPECT_EQ(server.call("settings.get")["dataDirInUse"], fresh);
  EXPECT_EQ(server.call("documents.list").size(), 0u);
  EXPECT_EQ(server.call("system.status")["previousDataDir"], (json{{"path", previous}, {"documents", 1}}));
  EXPECT_EQ(listing(previous), untouched) << "the previous directory is only looked into";

  server.call("documents.create", {{"title", "新作"}});
  EXPECT_EQ(server.call("system.status")["previousDataDir"], nullptr) << "said only while the new one is empty";
  server.restart();
  EXPECT_EQ(server.call("documents.list").size(), 1u);
}

}  // namespace
}  // namespace lectorin
