#pragma once
// Looks into a database file directly, while the server is not running.
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace lectorin {

class SqliteFile {
 public:
  // Read-only, so that looking changes nothing the next start would meet
  // (a read-write close would checkpoint and remove the write-ahead log).
  explicit SqliteFile(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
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
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sql + ": " + sqlite3_errstr(rc));
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace lectorin
