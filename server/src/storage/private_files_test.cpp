// The writer's data is readable by the writer alone, whatever the session's
// file-creation mask, and an older run's readable files are tightened.
#include "storage/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "storage/backups.h"
#include "storage/data_service.h"
#include "testing/temp_dir.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

class PrivateFiles : public ::testing::Test {
 protected:
  void SetUp() override { previous_mask_ = ::umask(022); }  // a session's usual mask
  void TearDown() override { ::umask(previous_mask_); }

  // Opens the data as the server does, saves once, and writes a backup.
  void use(const fs::path& data_dir, bool own_folder) {
    DataService data(data_dir, own_folder);
    data.open();
    data.transact([](Store& s) { s.db.exec("CREATE TABLE IF NOT EXISTS notes (text TEXT)"); });
    data.transact([](Store& s) { s.db.exec("INSERT INTO notes VALUES ('第一章')"); });
    data.backup_if_changed();
    files_ = {data_dir / "lectorin.db", data_dir / "lectorin.db-wal", data_dir / "lectorin.db-shm"};
    for (const fs::path& backup : list_backups(data_dir / "backups")) files_.push_back(backup);
    modes_.clear();
    for (const fs::path& file : files_) modes_.push_back(mode_of(file));  // while the journals exist
  }

  TempDir temp_;
  std::vector<fs::path> files_;
  std::vector<unsigned> modes_;
  mode_t previous_mask_ = 0;
};

TEST_F(PrivateFiles, EverythingTheServerMakesIsPrivate) {
  fs::path data_dir = temp_.path() / "share" / "lectorin";
  use(data_dir, true);
  EXPECT_EQ(mode_of(data_dir), 0700u);
  EXPECT_EQ(mode_of(data_dir / "backups"), 0700u);
  ASSERT_GE(files_.size(), 4u) << "the database, its two journals and a backup";
  for (size_t i = 0; i < files_.size(); ++i) EXPECT_EQ(modes_[i], 0600u) << files_[i];
}

TEST_F(PrivateFiles, AnOlderRunsReadableFilesAreTightened) {
  fs::path data_dir = temp_.path() / "lectorin";
  use(data_dir, true);
  fs::permissions(data_dir, fs::perms(0755));
  fs::permissions(data_dir / "backups", fs::perms(0755));
  for (const fs::path& file : list_backups(data_dir / "backups")) fs::permissions(file, fs::perms(0644));
  fs::permissions(data_dir / "lectorin.db", fs::perms(0644));
  std::ofstream(data_dir / "lectorin.db.damaged-2026-01-01T00-00-00") << "kept aside earlier";
  fs::permissions(data_dir / "lectorin.db.damaged-2026-01-01T00-00-00", fs::perms(0644));

  use(data_dir, true);
  EXPECT_EQ(mode_of(data_dir), 0700u);
  EXPECT_EQ(mode_of(data_dir / "backups"), 0700u);
  EXPECT_EQ(mode_of(data_dir / "lectorin.db.damaged-2026-01-01T00-00-00"), 0600u);
  for (size_t i = 0; i < files_.size(); ++i) EXPECT_EQ(modes_[i], 0600u) << files_[i];
}

// A folder the writer chose keeps the mode they gave it; what we keep in it is private.
TEST_F(PrivateFiles, AChosenFolderKeepsItsModeButNotOurFiles) {
  fs::path chosen = temp_.path() / "Documents";
  fs::create_directories(chosen);
  fs::permissions(chosen, fs::perms(0750));
  use(chosen, false);
  EXPECT_EQ(mode_of(chosen), 0750u);
  EXPECT_EQ(mode_of(chosen / "backups"), 0700u);
  for (size_t i = 0; i < files_.size(); ++i) EXPECT_EQ(modes_[i], 0600u) << files_[i];

  fs::path made = temp_.path() / "new-folder" / "novels";
  use(made, false);
  EXPECT_EQ(mode_of(made), 0700u) << "a folder we make is private";
}

}  // namespace
}  // namespace lectorin
