#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace lectorin {

inline constexpr size_t kBackupsKept = 10;

// Backup files in the folder, newest first (their names sort by time).
std::vector<std::filesystem::path> list_backups(const std::filesystem::path& folder);

// Writes a backup of the open database into the folder (complete or not at
// all) and removes all but the newest `kBackupsKept`.
std::filesystem::path write_backup(Database& db, const std::filesystem::path& folder, const std::string& stamp);

// What a look at a database file found.
struct FileCheck {
  enum class Verdict { Sound, Damaged, Unreadable } verdict;
  std::string reason;  // SQLite's complaint; empty when sound
};

// Opens the file on its own and runs a quick check on it. A file SQLite
// cannot read for a cause outside it (a full or read-only disk, a missing
// permission) is Unreadable, never Damaged.
FileCheck check_database_file(const std::filesystem::path& file);

// What start-up did with a damaged database.
struct Recovery {
  std::string reason;             // what SQLite found wrong with it
  std::filesystem::path kept_as;  // where the damaged file was set aside
  std::string backup;             // file name of the backup put in its place; empty when none was sound
};

// When the database file exists but is damaged, sets it (and its -wal and
// -shm companions) aside untouched and puts the newest sound backup in its
// place. Nothing when the file is sound, absent, or cannot be read for a
// cause outside it: that file is left as it is.
std::optional<Recovery> recover_database(const std::filesystem::path& file, const std::filesystem::path& backups,
                                         const std::string& stamp);

// The line for standard error saying what recovery did.
std::string describe_recovery(const std::filesystem::path& file, const Recovery& recovery);

}  // namespace lectorin
