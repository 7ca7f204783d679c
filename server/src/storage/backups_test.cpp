/*
 * Runs backup rotation and recovery against real SQLite files in a temporary folder. Rows are
 * written through a Database, and the file is later reopened by path to see which of them
 * survived. Where recovery runs on an existing file, an inner scope has already closed the
 * Database that filled it.
 */
#include "storage/backups.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_dir.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;

void fill(Database& db, const std::string& value) {
  // IF NOT EXISTS lets a second call add a row to the same table, which is how successive backups
  // come to differ.
  db.exec("CREATE TABLE IF NOT EXISTS t (v TEXT)");
  db.prepare("INSERT INTO t VALUES (?)").bind(1, value).run();
}

std::vector<std::string> values(const fs::path& file) {
  Database db(file);
  auto st = db.prepare("SELECT v FROM t ORDER BY rowid");
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.text(0));
  return out;
}

TEST(Backups, KeepsTheNewestTen) {
  TempDir dir;
  Database db(dir.path() / "lectorin.db");
  fill(db, "a");
  // The stamps end in 10 to 21, all two digits, so text order matches writing order; the twelve
  // writes drop 10 and 11 and leave 21 newest.
  for (int i = 0; i < 12; ++i) write_backup(db, dir.path() / "backups", "2026-01-01T00-00-" + std::to_string(10 + i));
  auto backups = list_backups(dir.path() / "backups");
  ASSERT_EQ(backups.size(), kBackupsKept);
  EXPECT_EQ(backups.front().filename(), "lectorin-2026-01-01T00-00-21.db");
  EXPECT_EQ(values(backups.front()), std::vector<std::string>{"a"});
  EXPECT_EQ(check_database_file(backups.back()).verdict, FileCheck::Verdict::Sound);
}

TEST(Backups, DamagedDatabaseIsSetAsideAndTheNewestSoundBackupRestored) {
  TempDir dir;
  fs::path file = dir.path() / "lectorin.db";
  fs::path backups = dir.path() / "backups";
  {
    Database db(file);
    fill(db, "old");
    write_backup(db, backups, "2026-01-01T00-00-01");
    fill(db, "new");
    write_backup(db, backups, "2026-01-01T00-00-02");
  }
  // Its name sorts first, so recovery has to reject it by content and go on to the backup ending
  // in 02.
  std::ofstream(backups / "lectorin-2026-01-01T00-00-03.db") << "not a database at all, but newest";
  // Overwrites the SQLite header too, so the check reports damage rather than an unreadable file.
  std::ofstream(file, std::ios::trunc) << std::string(8192, 'x');

  auto recovery = recover_database(file, backups, "stamp");
  ASSERT_TRUE(recovery.has_value());
  EXPECT_EQ(recovery->backup, "lectorin-2026-01-01T00-00-02.db");
  EXPECT_EQ(recovery->kept_as, dir.path() / "lectorin.db.damaged-stamp");
  EXPECT_EQ(values(file), (std::vector<std::string>{"old", "new"}));
  std::ifstream aside(dir.path() / "lectorin.db.damaged-stamp");
  std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, std::string(8192, 'x'));  // the damaged file is kept untouched
}

TEST(Backups, SoundOrMissingDatabaseIsLeftAlone) {
  TempDir dir;
  fs::path file = dir.path() / "lectorin.db";
  EXPECT_FALSE(recover_database(file, dir.path() / "backups", "s").has_value());
  {
    Database db(file);
    fill(db, "x");
  }
  EXPECT_FALSE(recover_database(file, dir.path() / "backups", "s").has_value());
  EXPECT_EQ(values(file), std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace lectorin
