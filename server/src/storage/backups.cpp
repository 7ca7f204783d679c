#include "storage/backups.h"

#include <algorithm>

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
  fs::create_directories(folder);
  fs::path target = folder / ("lectorin-" + stamp + ".db");
  fs::path partial = target;
  partial += ".partial";
  fs::remove(partial);
  try {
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

std::string check_database_file(const fs::path& file) {
  try {
    Database db(file);
    return db.quick_check();
  } catch (const std::exception& error) {
    return error.what();
  }
}

std::optional<std::string> recover_database(const fs::path& file, const fs::path& backups, const std::string& stamp) {
  if (!fs::exists(file)) return std::nullopt;
  std::string verdict = check_database_file(file);
  if (verdict == "ok") return std::nullopt;
  fs::path aside = file;
  aside += ".damaged-" + stamp;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    fs::path from = file.string() + suffix;
    std::error_code ignored;
    if (fs::exists(from)) fs::rename(from, aside.string() + suffix, ignored);
  }
  std::string line = "the database " + file.string() + " was damaged (" + verdict + "); it was kept as " + aside.string();
  for (const fs::path& backup : list_backups(backups)) {
    if (check_database_file(backup) != "ok") continue;
    fs::copy_file(backup, file, fs::copy_options::overwrite_existing);
    return line + " and the backup " + backup.filename().string() + " was restored";
  }
  return line + "; no sound backup was found, so the data starts empty";
}

}  // namespace lectorin
