#pragma once
// A thin owner of one SQLite connection and its prepared statements.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "storage/fair_mutex.h"

namespace lectorin {

// A failure reported by SQLite, carrying its primary result code so the edge
// can tell a full disk or a read-only file from everything else.
class StorageError : public std::runtime_error {
 public:
  StorageError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  // Borrows a statement the connection keeps: reset, not finalized, at the end.
  Statement(sqlite3* db, sqlite3_stmt* kept, bool* in_use);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bind_null(int index);

  // True while a row is available; false once the statement is done.
  bool step();
  void run();  // step to completion, for statements that return no rows
  // Makes the statement ready to run again with new bindings.
  Statement& reset();

  std::string text(int column) const;
  int64_t integer(int column) const;
  bool is_null(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool* in_use_ = nullptr;  // set when borrowed
};

class Database {
 public:
  // Opens (creating when missing) the database file with the settings the
  // writer's data needs: WAL, full sync, foreign keys and a busy timeout.
  // A file that can only be read (a read-only disk) is opened for reading.
  explicit Database(const std::filesystem::path& file);

  // Opens an existing database file of another run only to look into it:
  // read-only, and with no journal or index file made beside it when it has
  // none. Throws StorageError when it cannot be read.
  static std::unique_ptr<Database> look_into(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void exec(std::string_view sql);
  Statement prepare(std::string_view sql);
  int64_t user_version();
  void set_user_version(int64_t version);
  int64_t total_changes() const { return db_ ? sqlite3_total_changes64(db_) : 0; }
  // "ok" when the file is sound, else SQLite's first complaint.
  std::string quick_check();
  // Copies the whole database into another file with the online backup API.
  void backup_to(const std::filesystem::path& target);

  // True when the file could only be opened for reading.
  bool read_only() const { return read_only_; }
  // Opens the file again for writing once its disk lets us write; a no-op
  // while it still does not. Call with the lock held. When that fails the
  // connection stays closed (every use fails) until a later call succeeds.
  void reopen_if_writable();

  sqlite3* handle() { return db_; }
  // Every use of the connection holds this lock: one writer at a time, and
  // replies are served from memory fast enough that readers never wait long.
  FairMutex& lock() { return mutex_; }

 private:
  struct Kept {
    sqlite3_stmt* stmt;
    bool in_use;
  };

  Database(const std::filesystem::path& file, sqlite3* opened);
  void close_handle();

  const std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  bool read_only_ = false;
  std::map<std::string, Kept, std::less<>> kept_;  // compiled statements by SQL text
  FairMutex mutex_;
};

// Rolls back unless commit() was reached, so that a thrown error leaves no
// half-made change behind.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

[[noreturn]] void throw_sqlite(sqlite3* db, int code);

// The primary result code that says what went wrong: an I/O failure whose
// cause was a full disk counts as SQLITE_FULL, one on a read-only disk as
// SQLITE_READONLY.
int storage_code(sqlite3* db, int code);

}  // namespace lectorin
