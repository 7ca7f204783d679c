#include "storage/backups.h"

#include <algorithm>

#include "storage/private_files.h"

namespace lectorin {
namespace fs = std::filesystem;

std::vector<fs::path> list_backups(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("lectorin-", 0) == 0 && entry.path().extension() == ".db") found.push_back(entry.path());
  }
  std::sort(found.rbegin(), found.rend());
  return found;
}

fs::path write_backup(Database& db, const fs::path& folder, const std::string& stamp) {
  make_private_folder(folder, true);
  fs::path target = folder / ("lectorin-" + stamp + ".db");
  fs::path partial = target;
  partial += ".partial";
  fs::remove(partial);
  try {
    make_private_file(partial);  // SQLite writes into it, keeping its mode
    db.backup_to(partial);
    fs::rename(partial, target);
  } catch (...) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw;
  }
  std::vector<fs::path> backups = list_backups(folder);
  for (size_t i = kBackupsKept; i < backups.size(); ++i) {
    std::error_code ignored;
    fs::remove(backups[i], ignored);
  }
  return target;
}

FileCheck check_database_file(const fs::path& file) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  FileCheck check{FileCheck::Verdict::Sound, ""};
  if (rc == SQLITE_ROW) {
    std::string answer = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (answer != "ok") check = {FileCheck::Verdict::Damaged, answer};
  } else {
    // Only SQLite's own verdicts mean the file is damaged.
    int code = rc & 0xff;
    bool damaged = code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
    check = {damaged ? FileCheck::Verdict::Damaged : FileCheck::Verdict::Unreadable,
             db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return check;
}

namespace {

// Copies the newest sound backup beside the file, as `partial`; the name of
// the backup, or empty when none is sound.
std::string copy_newest_sound_backup(const fs::path& backups, const fs::path& partial) {
  for (const fs::path& backup : list_backups(backups)) {
    if (check_database_file(backup).verdict != FileCheck::Verdict::Sound) continue;
    try {
      fs::copy_file(backup, partial, fs::copy_options::overwrite_existing);
    } catch (...) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      throw;
    }
    return backup.filename().string();
  }
  return "";
}

}  // namespace

std::optional<Recovery> recover_database(const fs::path& file, const fs::path& backups, const std::string& stamp) {
  if (!fs::exists(file)) return std::nullopt;
  FileCheck check = check_database_file(file);
  if (check.verdict != FileCheck::Verdict::Damaged) return std::nullopt;
  // The copy is made before anything moves: when it fails (a full disk) the
  // damaged file stays where it is and the next attempt starts over, instead
  // of a new empty database taking its place.
  fs::path partial = file.string() + ".restoring";
  Recovery recovery{check.reason, file.string() + ".damaged-" + stamp, copy_newest_sound_backup(backups, partial)};
  for (const char* suffix : {"", "-wal", "-shm"}) {
    fs::path from = file.string() + suffix;
    std::error_code failed;
    if (fs::exists(from)) fs::rename(from, recovery.kept_as.string() + suffix, failed);
    // The damaged file itself must never be overwritten by the copy.
    if (failed && *suffix == '\0') {
      std::error_code ignored;
      fs::remove(partial, ignored);
      throw fs::filesystem_error("cannot set the damaged database aside", from, failed);
    }
  }
  if (!recovery.backup.empty()) fs::rename(partial, file);
  return recovery;
}

std::string describe_recovery(const fs::path& file, const Recovery& recovery) {
  std::string line = "the database " + file.string() + " was damaged (" + recovery.reason + "); it was kept as " +
                     recovery.kept_as.string();
  if (recovery.backup.empty()) return line + "; no sound backup was found, so the data starts empty";
  return line + " and the backup " + recovery.backup + " was restored";
}

}  // namespace lectorin
