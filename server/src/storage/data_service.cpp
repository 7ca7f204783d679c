/*
 * Opens the data directory's database after any recovery, then serves a main connection and, where
 * possible, a second one for long reads, while a background thread writes backups. open() makes
 * the first attempt and wakes callers blocked in wait_ready(), which tries again as long as db_ is
 * null. Failures to open are stored and thrown to the caller that needs the data, not out of
 * open_locked().
 */
#include "storage/data_service.h"

#include <unistd.h>

#include <chrono>
#include <iostream>

#include "errors/api_error.h"
#include "storage/backups.h"
#include "storage/private_files.h"
#include "storage/schema.h"

namespace lectorin {
namespace {

constexpr auto kBackupInterval = std::chrono::minutes(30);
constexpr auto kOpenWait = std::chrono::seconds(30);

// File-name form of a time: sortable and free of ':'.
std::string file_stamp(std::string iso) {
  // For example, 2026-01-01T00:00:01.000Z becomes 2026-01-01T00-00-01.000Z.
  for (char& c : iso) {
    if (c == ':') c = '-';
  }
  return iso;
}

// What the writer is told when the data cannot be opened.
ApiError open_failure(const std::filesystem::path& data_dir, const std::exception& failure) {
  // Null when the failure did not come from SQLite, such as a filesystem error; the access check
  // below can still classify that one as read-only.
  auto* storage = dynamic_cast<const StorageError*>(&failure);
  if (storage && storage->code() == SQLITE_FULL) return ApiError(err::kDiskFull, "storage.diskFullOpen");
  // SQLite says only that it cannot open a file it may not create.
  bool read_only = ::access(data_dir.c_str(), W_OK) != 0 || (storage && storage->code() == SQLITE_READONLY);
  if (read_only) return ApiError(err::kReadOnly, "storage.readOnlyOpen", {data_dir.string()});
  return ApiError(err::kStorage, "storage.failed", {failure.what()});
}

// Files an older run left readable by others: the database with its
// journals and the copies set aside, and every backup.
void tighten_data_files(const std::filesystem::path& data_dir) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(data_dir, ignored)) {
    if (entry.path().filename().string().rfind("lectorin.db", 0) == 0) tighten_file(entry.path());
  }
  std::filesystem::path backups = data_dir / "backups";
  if (!std::filesystem::is_directory(backups, ignored)) return;
  std::filesystem::permissions(backups, kPrivateFolder, std::filesystem::perm_options::replace, ignored);
  for (const std::filesystem::path& backup : list_backups(backups)) tighten_file(backup);
}

}  // namespace

DataService::DataService(std::filesystem::path data_dir, bool own_folder)
    : data_dir_(std::move(data_dir)), own_folder_(own_folder) {}

DataService::~DataService() {
  {
    std::lock_guard guard(state_mutex_);
    // Changed under the mutex so that the backup thread cannot test stopping_, miss the
    // notification and sleep out the whole interval.
    stopping_ = true;
  }
  state_changed_.notify_all();
  // A backup under way finishes first, since the thread uses the members about to be destroyed.
  // The thread is not joinable if the database never opened.
  if (backup_thread_.joinable()) backup_thread_.join();
}

void DataService::open() {
  {
    std::lock_guard guard(state_mutex_);
    open_locked();
    // Set after a failed attempt too, so waiters go on to retry or get the stored error instead of
    // waiting out kOpenWait.
    opened_ = true;
  }
  state_changed_.notify_all();
}

// Call with state_mutex_ held. The connection stays in a local until migration succeeds, so db_ is
// never a half-prepared database.
void DataService::open_locked() {
  std::unique_ptr<Database> db;
  try {
    make_private_folder(data_dir_, own_folder_);
    std::filesystem::path file = data_dir_ / "lectorin.db";
    std::string time = clock_.now();
    // Must come before this service opens the file, because recovery renames it together with its
    // -wal and -shm companions.
    if (auto recovered = recover_database(file, data_dir_ / "backups", file_stamp(time))) {
      std::cerr << "[storage] " << describe_recovery(file, *recovered) << std::endl;
      recovery_ = RecoveryNotice{*recovered, time};
    }
    tighten_data_files(data_dir_);
    make_private_file(file);
    db = std::make_unique<Database>(file);
    migrate(*db);
  } catch (const std::exception& failure) {
    // Only the first failure is logged, as each later call may retry and would repeat the line.
    bool first = !open_failure_;
    open_failure_ = open_failure(data_dir_, failure);
    if (first) std::cerr << "[storage] cannot open the data in " << data_dir_ << ": " << failure.what() << std::endl;
    return;
  }
  if (db->read_only()) std::cerr << "[storage] the data in " << data_dir_ << " can only be read" << std::endl;
  db_ = std::move(db);
  open_failure_.reset();
  // The new thread's first backup blocks in wait_ready() until the caller releases state_mutex_.
  backup_thread_ = std::thread([this] { backup_loop(); });
}

Database& DataService::wait_ready() {
  std::unique_lock guard(state_mutex_);
  if (!state_changed_.wait_for(guard, kOpenWait, [this] { return opened_; })) {
    throw ApiError(err::kStarting, "storage.starting");
  }
  if (!db_) open_locked();
  if (!db_) throw *open_failure_;
  return *db_;
}

Database* DataService::reader() {
  Database& main = wait_ready();  // which also made the schema
  {
    // Data that can only be read is read as it was opened, through the main
    // connection, until the disk takes writes again.
    std::lock_guard guard(main.lock());
    if (main.read_only()) return nullptr;
  }
  std::lock_guard guard(state_mutex_);
  // One failure to open the reader is final for this object: later calls get null and read() falls
  // back to transact().
  if (reader_ || reader_failed_) return reader_.get();
  try {
    reader_ = std::make_unique<Database>(data_dir_ / "lectorin.db");
    // Whole works pass through it once: the system's file cache serves them,
    // so its own cache stays small.
    reader_->exec("PRAGMA cache_size=-2000");
  } catch (const std::exception& error) {
    reader_failed_ = true;
    reader_.reset();
    std::cerr << "[storage] long reads share the main connection: " << error.what() << std::endl;
  }
  return reader_.get();
}

std::optional<RecoveryNotice> DataService::recovery() {
  std::unique_lock guard(state_mutex_);
  // The result is ignored on purpose: on a timeout the caller gets whatever notice is stored,
  // usually none, and no error.
  state_changed_.wait_for(guard, kOpenWait, [this] { return opened_; });
  return recovery_;
}

void DataService::backup_if_changed() {
  Database& db = wait_ready();
  std::lock_guard guard(db.lock());
  // Read under the connection's lock, which is held through the backup, so the count matches what
  // is copied. state_mutex_ is taken inside that lock; taking them in the opposite order elsewhere
  // could deadlock.
  int64_t changes = db.total_changes();
  {
    std::lock_guard state(state_mutex_);
    // The stored count starts at -1, so even a count of 0 leads to a first backup.
    if (changes == changes_at_last_backup_) return;
  }
  try {
    write_backup(db, data_dir_ / "backups", file_stamp(clock_.now()));
    std::lock_guard state(state_mutex_);
    // Recorded only after success, so a failed backup is tried again at the next interval even if
    // nothing else changed.
    changes_at_last_backup_ = changes;
  } catch (const StorageError& error) {
    const char* cause = error.code() == SQLITE_FULL       ? "the disk is full"
                        : error.code() == SQLITE_READONLY ? "the disk is read-only"
                                                          : "storage error";
    std::cerr << "[storage] backup failed: " << cause << " (" << error.what() << ")" << std::endl;
  } catch (const std::exception& error) {
    std::cerr << "[storage] backup failed: " << error.what() << std::endl;
  }
}

void DataService::backup_loop() {
  backup_if_changed();  // the start-up backup
  std::unique_lock guard(state_mutex_);
  while (!stopping_) {
    // The predicate ignores wake-ups meant for open()'s waiters; only stopping_ ends the wait
    // early.
    if (state_changed_.wait_for(guard, kBackupInterval, [this] { return stopping_; })) break;
    // backup_if_changed() locks state_mutex_ itself, and the mutex is not recursive. Requests also
    // need it in wait_ready().
    guard.unlock();
    backup_if_changed();
    guard.lock();
  }
}

}  // namespace lectorin
