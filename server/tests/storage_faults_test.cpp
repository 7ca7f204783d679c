// What the writer's data survives when the disk fails it: a full disk and a
// read-only one. Each test mounts a small tmpfs over the data directory.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <fstream>
#include <memory>
#include <set>

#include "server_process.h"
#include "sqlite_file.h"
#include "tmpfs_mount.h"

namespace lectorin {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

uint64_t free_bytes(const fs::path& dir) {
  struct statvfs info {};
  if (::statvfs(dir.c_str(), &info) != 0) throw std::runtime_error("statvfs " + dir.string());
  // The cast comes first so that the product is computed in 64 bits.
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

// Fills the disk with the file `filler` until at most `leave` bytes are free.
void fill_disk(const fs::path& filler, uint64_t leave) {
  // Append mode lets a second call extend the same filler, as the start-up test does when it goes
  // from little room to none.
  std::ofstream out(filler, std::ios::binary | std::ios::app);
  const std::string chunk(4096, '\0');
  // Free space is asked for once and then counted down by 4096 a chunk, so the result can end up
  // to one chunk below `leave`. Each chunk is flushed so that a full disk shows in `out` at once
  // and stops the loop.
  for (uint64_t free = free_bytes(filler.parent_path()); free > leave && out; free -= chunk.size()) {
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    out.flush();
  }
}

std::set<std::string> ids_of(const json& list) {
  std::set<std::string> ids;
  // A set makes comparisons independent of the order in which the server lists items; an item
  // without "id" throws.
  for (const json& item : list) ids.insert(item.at("id").get<std::string>());
  return ids;
}

bool has_damaged_file(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    // rfind with position 0 tests only the start of the name.
    if (entry.path().filename().string().rfind("lectorin.db.damaged-", 0) == 0) return true;
  }
  return false;
}

class StorageFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mount has to come before the server starts, hence Start::Later below: files opened
    // earlier would lie on the covered folder, not on the small disk. The skip keeps the test body
    // from running.
    mount_ = std::make_unique<TmpfsMount>(server_.data_dir(), "6m");
    if (!mount_->error().empty()) GTEST_SKIP() << "needs root to mount a tmpfs: " << mount_->error();
  }

  // A new document with one paragraph; `saved` gets the ids of its versions.
  json new_paragraph(const std::string& title) {
    // call() throws on a refusal, so a broken setup ends the test here. The three ids are returned
    // as one object, which save() and versions() use as their request body.
    std::string doc = server_.call("documents.create", {{"title", title}})["id"];
    std::string chapter = server_.call("chapters.create", {{"docId", doc}, {"title", "第一章"}})["id"];
    json where = {{"docId", doc}, {"chapterId", chapter}};
    where["paragraphId"] = server_.call("paragraphs.create", where)["id"];
    return where;
  }

  // Uses post(), not call(), so that a refused save comes back as a reply the test can examine.
  json save(const json& paragraph, const std::string& content, const httplib::Headers& headers = {}) {
    json body = paragraph;
    body["content"] = content;
    return server_.post("paragraphDrafts.create", body, headers);
  }

  std::set<std::string> versions(const json& paragraph) {
    return ids_of(server_.call("paragraphDrafts.list", paragraph));
  }

  // SIGKILL gives the server no chance to tidy up, so the checks see the files as a crash leaves
  // them. The count spans the whole table, so `versions_stored` must include the versions of every
  // paragraph the test made.
  void expect_sound_after_crash(size_t versions_stored) {
    server_.kill9();
    SqliteFile db(server_.database_file());
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM paragraph_drafts"), std::to_string(versions_stored));
  }

  ServerProcess server_{{}, ServerProcess::Start::Later};
  std::unique_ptr<TmpfsMount> mount_;  // declared last: detached before the server is killed
  fs::path filler() const { return server_.data_dir() / "filler"; }
};

TEST_F(StorageFaultsTest, AFullDiskRefusesTheSaveClearlyDamagesNothingAndSavesOnceFreed) {
  server_.start();
  json paragraph = new_paragraph("满盘");
  std::set<std::string> saved;
  for (const char* text : {"一稿", "二稿", "三稿"})
    saved.insert(save(paragraph, text)["data"]["id"].get<std::string>());

  fill_disk(filler(), 512 * 1024);
  json refused;
  const std::string long_text(60000, 'w');
  // At most 100 saves of about 60,000 bytes, some 6 MB in all, against 512 KiB left free.
  // `refused` stays null until the first refusal, which ends the loop; saves accepted before it
  // are recorded because they must still be there later.
  for (int i = 0; i < 100 && refused.is_null(); ++i) {
    json reply = save(paragraph, long_text + std::to_string(i));
    if (reply["success"] == true) {
      saved.insert(reply["data"]["id"].get<std::string>());
    } else {
      refused = reply;
    }
  }
  ASSERT_FALSE(refused.is_null()) << "the disk never filled";
  EXPECT_EQ(refused["errCode"], "DISK_FULL");
  EXPECT_EQ(refused["error"], "磁盘空间已满，未能保存，请释放空间后重试");
  json in_english = save(paragraph, long_text, {{"X-Language", "en"}});
  EXPECT_EQ(in_english["error"], "The disk is full: nothing was saved. Free some space and try again");
  // Three chapters of 29,000 letters each. A partly stored import would show up as a second
  // document in the list below.
  std::string novel;
  for (int chapter = 1; chapter <= 3; ++chapter)
    novel += "第" + std::to_string(chapter) + "章\n" + long_text.substr(0, 29000) + "\n\n";
  json import = server_.post("documents.importText", {{"title", "放不下"}, {"content", novel}});
  EXPECT_EQ(import["errCode"], "DISK_FULL") << import;

  // Still running, with everything it answered as saved, and nothing of the refused import.
  EXPECT_EQ(versions(paragraph), saved);
  EXPECT_EQ(server_.call("documents.list").size(), 1u);

  // Space is freed under the running server, so the next save also shows that no restart is
  // needed.
  fs::remove(filler());
  json after = save(paragraph, long_text);
  ASSERT_EQ(after["success"], true) << after;
  saved.insert(after["data"]["id"].get<std::string>());
  EXPECT_EQ(versions(paragraph), saved);
  expect_sound_after_crash(saved.size());
}

TEST_F(StorageFaultsTest, StartingOnAFullDiskSetsNothingAsideAndWorksOnceFreed) {
  server_.start();
  json paragraph = new_paragraph("满盘启动");
  std::set<std::string> saved;
  // Twenty versions of 20,000 bytes, each of a different letter from 'a' to 't', make about
  // 400,000 bytes: enough for the database to outgrow the 128 KiB left free below.
  for (int i = 0; i < 20; ++i)
    saved.insert(save(paragraph, std::string(20000, 'a' + i))["data"]["id"].get<std::string>());
  server_.stop();

  // Room for the write-ahead log but not for a backup copy of the database.
  fill_disk(filler(), 128 * 1024);
  // If a copy of the database could fit, the backup would not have to fail and the rest would
  // prove nothing.
  ASSERT_LT(free_bytes(server_.data_dir()), fs::file_size(server_.database_file()));
  server_.start();
  EXPECT_EQ(versions(paragraph), saved);
  // The message may come after the server already answers, so the log is polled for up to 100
  // times 50 ms, about 5 seconds.
  for (int i = 0; i < 100 && server_.log().find("backup failed") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(server_.log().find("[storage] backup failed: the disk is full"), std::string::npos) << server_.log();
  for (const auto& entry : fs::directory_iterator(server_.data_dir() / "backups")) {
    EXPECT_EQ(entry.path().extension(), ".db") << "a cut backup is left behind: " << entry.path();
  }
  server_.stop();

  // No room at all, not even for the shared-memory index.
  fill_disk(filler(), 0);
  server_.start();
  // Reading may work or be refused with no space left; both are accepted, but a refusal has to
  // name the full disk. The save after it must be refused.
  json list = server_.post("paragraphDrafts.list", paragraph);
  if (list["success"] != true) {
    EXPECT_EQ(list["errCode"], "DISK_FULL") << list;
  }
  json refused = save(paragraph, std::string(20000, 'z'));
  EXPECT_EQ(refused["errCode"], "DISK_FULL") << refused;
  EXPECT_FALSE(has_damaged_file(server_.data_dir())) << "a sound database was set aside as damaged";

  fs::remove(filler());
  EXPECT_EQ(versions(paragraph), saved);
  json after = save(paragraph, "腾出空间之后");
  ASSERT_EQ(after["success"], true) << after;
  saved.insert(after["data"]["id"].get<std::string>());
  expect_sound_after_crash(saved.size());
}

TEST_F(StorageFaultsTest, AReadOnlyDiskStillReadsRefusesSavesClearlyAndSavesOnceWritable) {
  struct Ending {
    const char* name;
    void (ServerProcess::*end)();
  };
  server_.start();
  size_t stored = 0;
  // The same steps run once per way of ending the server, called through a member pointer.
  for (Ending ending :
       {Ending{"after a clean stop", &ServerProcess::stop}, Ending{"after a crash", &ServerProcess::kill9}}) {
    SCOPED_TRACE(ending.name);
    // The first round uses the server started above; the second needs a new start because each
    // round ends with stop().
    if (stored > 0) server_.start();
    json paragraph = new_paragraph(ending.name);
    std::set<std::string> saved;
    for (const char* text : {"一稿", "二稿", "三稿"})
      saved.insert(save(paragraph, text)["data"]["id"].get<std::string>());
    // Runs on across rounds: three versions plus one after the remount make 4, then 8, which the
    // final count of the whole table has to match.
    stored += saved.size();
    (server_.*ending.end)();

    // Only possible while the server is down, since a file open for writing would make the remount
    // fail.
    ASSERT_EQ(mount_->set_read_only(true), "");
    server_.start();
    EXPECT_EQ(versions(paragraph), saved) << "reading still works";
    json refused = save(paragraph, "四稿");
    EXPECT_EQ(refused["errCode"], "READ_ONLY") << refused;
    EXPECT_EQ(refused["error"], "数据目录只读，未能保存");
    EXPECT_EQ(server_.post("documents.create", {{"title", "新作"}})["errCode"], "READ_ONLY");

    ASSERT_EQ(mount_->set_read_only(false), "");
    json after = save(paragraph, "四稿");
    ASSERT_EQ(after["success"], true) << "no restart needed once the disk is writable: " << after;
    saved.insert(after["data"]["id"].get<std::string>());
    ++stored;
    EXPECT_EQ(versions(paragraph), saved);
    server_.stop();
  }
  // Started again so that the check below has a live process to kill.
  server_.start();
  expect_sound_after_crash(stored);
}

TEST_F(StorageFaultsTest, AReadOnlyDiskWithoutDataSaysSoAndOpensOnceWritable) {
  ASSERT_EQ(mount_->set_read_only(true), "");
  // start() returns only after GET / gives 200, so the server has to come up even though its data
  // cannot be opened.
  server_.start();
  json list = server_.post("documents.list");
  EXPECT_EQ(list["errCode"], "READ_ONLY") << list;
  EXPECT_EQ(list["error"], "数据目录 " + server_.data_dir().string() + " 只读，且其中还没有可读取的数据");
  EXPECT_NE(server_.log().find("[storage] cannot open the data in"), std::string::npos) << server_.log();

  ASSERT_EQ(mount_->set_read_only(false), "");
  // The same process has to open the data now; call() throws if it still refuses.
  server_.call("documents.create", {{"title", "可写之后"}});
  EXPECT_EQ(server_.call("documents.list").size(), 1u);
}

}  // namespace
}  // namespace lectorin
