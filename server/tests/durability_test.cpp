// What the writer's data survives: restarts, crashes in the middle of a
// write, and a damaged database file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "server_process.h"

namespace lectorin {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Looks into the database file directly, while the server is not running.
class SqliteFile {
 public:
  explicit SqliteFile(const fs::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      std::string error = sqlite3_errmsg(db_);
      sqlite3_close(db_);
      throw std::runtime_error("cannot open " + file.string() + ": " + error);
    }
  }
  ~SqliteFile() { sqlite3_close(db_); }
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  // The first column of the first row, with `text` bound to every "?".
  std::string value(const std::string& sql, const std::string& text = "") {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    }
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
      sqlite3_bind_text(st, i, text.c_str(), -1, SQLITE_TRANSIENT);
    }
    std::string out;
    if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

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

// About 94,000 characters in 60 chapters, near the import limit: a long write to interrupt.
std::string large_text() {
  std::string text;
  for (int chapter = 1; chapter <= 60; ++chapter) {
    text += "第" + std::to_string(chapter) + "章 远行\n";
    for (int line = 0; line < 60; ++line) text += "他沿着河岸慢慢地走，看见远处的灯火一盏一盏亮起来。\n";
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

// Rows whose owner is gone: what a half-undone import would leave behind.
std::string orphan_rows(SqliteFile& db) {
  return db.value(
      "SELECT (SELECT COUNT(*) FROM chapters WHERE document_id NOT IN (SELECT id FROM documents))"
      " + (SELECT COUNT(*) FROM paragraphs WHERE chapter_id NOT IN (SELECT id FROM chapters))"
      " + (SELECT COUNT(*) FROM paragraph_drafts WHERE paragraph_id NOT IN (SELECT id FROM paragraphs))");
}

TEST(DurabilityTest, KillDuringImportLeavesAllOrNothing) {
  ServerProcess server;
  const std::string text = large_text();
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
  ASSERT_GT(std::stoi(whole.chapters), 50);
  ASSERT_EQ(whole.current_versions, whole.paragraphs);

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int64_t> delay(0, took.count() * 3 / 2);
  int kept = 0;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    server.start();
    std::string title = "import-" + std::to_string(round);
    std::thread sender([&] {
      try {
        server.post("documents.importText", {{"title", title}, {"content", text}});
      } catch (const std::exception&) {
        // The connection dies with the server.
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    server.kill9();
    sender.join();

    SqliteFile db(server.database_file());
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(orphan_rows(db), "0");
    ImportedRows rows = imported_rows(db, title);
    if (rows.documents == "0") {
      EXPECT_EQ(rows, (ImportedRows{"0", "0", "0", "0"}));
    } else {
      ++kept;
      EXPECT_EQ(rows, whole);
    }
  }
  std::cout << "[          ] imports kept whole: " << kept << " of 5\n";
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

TEST(DurabilityTest, DamagedDatabaseIsSetAsideAndNewestBackupRestored) {
  ServerProcess server;
  std::string doc = server.call("documents.create", {{"title", "不能丢的文字"}})["id"];
  server.restart();  // the start-up backup now holds the document
  ASSERT_TRUE(wait_for_backups(server, 2));
  server.stop();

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
  server.call("documents.create", {{"title", "之后的文字"}});
  EXPECT_EQ(server.call("documents.list").size(), 2u);
}

}  // namespace
}  // namespace lectorin
