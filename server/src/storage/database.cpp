#include "storage/database.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "text/word_count.h"

namespace lectorin {

int storage_code(sqlite3* db, int code) {
  int primary = code & 0xff;
  // SQLite reports only some write failures as SQLITE_FULL (growing the
  // shared-memory index on a full disk is an I/O error): the OS error decides.
  if (db && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)) {
    int os_error = sqlite3_system_errno(db);
    if (os_error == ENOSPC || os_error == EDQUOT) return SQLITE_FULL;
    if (os_error == EROFS) return SQLITE_READONLY;
  }
  return primary;
}

void throw_sqlite(sqlite3* db, int code) {
  std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  throw StorageError(storage_code(db, code), message);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) throw_sqlite(db, rc);
}

Statement::Statement(sqlite3* db, sqlite3_stmt* kept, bool* in_use) : db_(db), stmt_(kept), in_use_(in_use) {
  *in_use_ = true;
}

Statement::~Statement() {
  if (!in_use_) {
    sqlite3_finalize(stmt_);
    return;
  }
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  *in_use_ = false;
}

Statement& Statement::bind(int index, std::string_view text) {
  int rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) throw_sqlite(db_, rc);
  return *this;
}

Statement& Statement::bind(int index, int64_t value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) throw_sqlite(db_, rc);
  return *this;
}

Statement& Statement::bind_null(int index) {
  int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) throw_sqlite(db_, rc);
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw_sqlite(db_, rc);
}

void Statement::run() {
  while (step()) {
  }
}

Statement& Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  return *this;
}

std::string Statement::text(int column) const {
  auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (!data) return {};
  return std::string(data, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

namespace {

void exec_on(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  if (rc == SQLITE_OK) return;
  std::string message = error ? error : sqlite3_errstr(rc);
  sqlite3_free(error);
  throw StorageError(storage_code(db, rc), message);
}

sqlite3* open_raw(const std::string& name, int flags) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) return db;
  std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int code = storage_code(db, rc);
  sqlite3_close(db);
  throw StorageError(code, message);
}

// The file as an SQLite URI that promises nobody changes it: how a WAL
// database is read on a read-only disk, where its -wal and -shm companions
// cannot be made.
std::string immutable_uri(const std::filesystem::path& file) {
  std::string uri = "file:";
  for (char c : file.string()) {
    if (c == '%' || c == '?' || c == '#') {
      static const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[(c >> 4) & 15];
      uri += hex[c & 15];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// True when the connection can read the file's schema.
bool can_read(sqlite3* db) {
  return sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// word_count(text) in SQL, so that the history and totals are counted where
// the texts are, without copying them out.
void sql_word_count(sqlite3_context* context, int, sqlite3_value** args) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  size_t bytes = static_cast<size_t>(sqlite3_value_bytes(args[0]));
  sqlite3_result_int64(context, text ? static_cast<sqlite3_int64>(word_count(std::string_view(text, bytes))) : 0);
}

// A connection set up as the writer's data needs; `read_only` tells whether
// SQLite could only open the file for reading.
sqlite3* open_connection(const std::filesystem::path& file, bool& read_only) {
  sqlite3* db = open_raw(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // SQLite falls back to reading when the file cannot be opened for writing.
  read_only = sqlite3_db_readonly(db, "main") == 1;
  std::filesystem::path wal = file.string() + "-wal";
  std::error_code ignored;
  if (read_only && !can_read(db) && !std::filesystem::exists(wal, ignored)) {
    // With no write-ahead log the file itself holds every committed change.
    sqlite3_close(db);
    db = open_raw(immutable_uri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  }
  sqlite3_extended_result_codes(db, 0);
  sqlite3_busy_timeout(db, 5000);
  try {
    // Choosing the journal writes to the file; a read-only file keeps the one it has.
    if (!read_only) exec_on(db, "PRAGMA journal_mode=WAL");
    exec_on(db, "PRAGMA synchronous=FULL");
    exec_on(db, "PRAGMA foreign_keys=ON");
    // A million-character novel with its versions is some 15 MB: keep it in memory.
    exec_on(db, "PRAGMA cache_size=-32000");
    int rc = sqlite3_create_function_v2(db, "word_count", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        sql_word_count, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw StorageError(storage_code(db, rc), sqlite3_errmsg(db));
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  return db;
}

}  // namespace

Database::Database(const std::filesystem::path& file) : file_(file) { db_ = open_connection(file_, read_only_); }

Database::Database(const std::filesystem::path& file, sqlite3* opened) : file_(file), db_(opened), read_only_(true) {}

std::unique_ptr<Database> Database::look_into(const std::filesystem::path& file) {
  std::filesystem::path wal = file.string() + "-wal";
  std::error_code ignored;
  // With no write-ahead log the file holds every committed change, and read
  // as immutable SQLite makes nothing beside it; with one, the log is read too.
  sqlite3* db = std::filesystem::exists(wal, ignored)
                    ? open_raw(file.string(), SQLITE_OPEN_READONLY)
                    : open_raw(immutable_uri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  sqlite3_extended_result_codes(db, 0);
  return std::unique_ptr<Database>(new Database(file, db));
}

Database::~Database() { close_handle(); }

void Database::close_handle() {
  for (auto& [sql, kept] : kept_) sqlite3_finalize(kept.stmt);
  kept_.clear();
  sqlite3_close(db_);
  db_ = nullptr;
}

void Database::reopen_if_writable() {
  if (!read_only_) return;
  if (::access(file_.c_str(), W_OK) != 0 || ::access(file_.parent_path().c_str(), W_OK) != 0) return;
  // Closed first: a second connection of this process would share the
  // read-only view of the shared-memory index the first one set up.
  close_handle();
  db_ = open_connection(file_, read_only_);
}

// Compiling SQL costs more than running the small queries of a call, so each
// text is compiled once and kept. A text already in use (a query run inside
// the loop of the same query) gets a statement of its own.
Statement Database::prepare(std::string_view sql) {
  auto found = kept_.find(sql);
  if (found == kept_.end()) {
    sqlite3_stmt* stmt = nullptr;
    int rc =
        sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) throw_sqlite(db_, rc);
    found = kept_.emplace(std::string(sql), Kept{stmt, false}).first;
  }
  if (found->second.in_use) return Statement(db_, sql);
  return Statement(db_, found->second.stmt, &found->second.in_use);
}

void Database::exec(std::string_view sql) { exec_on(db_, std::string(sql)); }

int64_t Database::user_version() {
  Statement st(db_, "PRAGMA user_version");
  st.step();
  return st.integer(0);
}

void Database::set_user_version(int64_t version) { exec("PRAGMA user_version=" + std::to_string(version)); }

std::string Database::quick_check() {
  Statement st(db_, "PRAGMA quick_check");
  if (!st.step()) return "no answer";
  return st.text(0);
}

void Database::backup_to(const std::filesystem::path& target) {
  if (!db_) throw StorageError(SQLITE_CANTOPEN, "the database is not open");
  sqlite3* out = nullptr;
  int rc = sqlite3_open(target.c_str(), &out);
  if (rc != SQLITE_OK) {
    std::string message = out ? sqlite3_errmsg(out) : sqlite3_errstr(rc);
    int code = storage_code(out, rc);
    sqlite3_close(out);
    throw StorageError(code, message);
  }
  sqlite3_backup* backup = sqlite3_backup_init(out, "main", db_, "main");
  if (!backup) {
    std::string message = sqlite3_errmsg(out);
    sqlite3_close(out);
    throw StorageError(SQLITE_ERROR, message);
  }
  sqlite3_backup_step(backup, -1);
  rc = sqlite3_backup_finish(backup);
  if (rc == SQLITE_OK) rc = sqlite3_exec(out, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  std::string message = sqlite3_errmsg(out);
  int code = storage_code(out, rc);
  sqlite3_close(out);
  if (rc != SQLITE_OK) throw StorageError(code, message);
}

// A deferred BEGIN: read-only calls take no write lock, and with one
// connection a write never waits on another writer.
Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN"); }

Transaction::~Transaction() {
  if (done_) return;
  try {
    db_.exec("ROLLBACK");
  } catch (...) {
    // A failed rollback leaves SQLite to undo the transaction on close.
  }
}

void Transaction::commit() {
  db_.exec("COMMIT");
  done_ = true;
}

}  // namespace lectorin
