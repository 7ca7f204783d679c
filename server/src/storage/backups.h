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

// Opens the file on its own and runs a quick check on it: "ok" when sound,
// else the reason.
std::string check_database_file(const std::filesystem::path& file);

// When the database file exists but is damaged, sets it (and its -wal and
// -shm companions) aside untouched and puts the newest sound backup in its
// place. Returns a line for the writer saying what happened, or nothing when
// the file was sound or absent.
std::optional<std::string> recover_database(const std::filesystem::path& file, const std::filesystem::path& backups,
                                            const std::string& stamp);

}  // namespace lectorin
