#include "storage/data_service.h"

#include <chrono>
#include <iostream>

#include "api/api_error.h"
#include "storage/backups.h"
#include "storage/schema.h"

namespace lectorin {
namespace {

constexpr auto kBackupInterval = std::chrono::minutes(30);
constexpr auto kOpenWait = std::chrono::seconds(30);

// File-name form of the current time: sortable and free of ':'.
std::string file_stamp(ClockIds& clock) {
  std::string iso = clock.now();
  for (char& c : iso) {
    if (c == ':') c = '-';
  }
  return iso;
}

}  // namespace

DataService::DataService(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

DataService::~DataService() {
  {
    std::lock_guard guard(state_mutex_);
    stopping_ = true;
  }
  state_changed_.notify_all();
  if (backup_thread_.joinable()) backup_thread_.join();
}

void DataService::open() {
  std::string error;
  std::string note;
  std::unique_ptr<Database> db;
  try {
    std::filesystem::create_directories(data_dir_);
    std::filesystem::path file = data_dir_ / "lectorin.db";
    if (auto recovered = recover_database(file, data_dir_ / "backups", file_stamp(clock_))) {
      note = *recovered;
      std::cerr << "[storage] " << note << std::endl;
    }
    db = std::make_unique<Database>(file);
    migrate(*db);
  } catch (const std::exception& failure) {
    error = failure.what();
    std::cerr << "[storage] cannot open the data in " << data_dir_ << ": " << error << std::endl;
  }
  {
    std::lock_guard guard(state_mutex_);
    db_ = std::move(db);
    open_error_ = error;
    recovery_note_ = note;
    opened_ = true;
  }
  state_changed_.notify_all();
  if (db_) backup_thread_ = std::thread([this] { backup_loop(); });
}

Database& DataService::wait_ready() {
  std::unique_lock guard(state_mutex_);
  if (!state_changed_.wait_for(guard, kOpenWait, [this] { return opened_; })) {
    throw ApiError(err::kStarting, "storage.starting");
  }
  if (!db_) throw ApiError(err::kStorage, "storage.failed", {open_error_});
  return *db_;
}

std::string DataService::recovery_note() const {
  std::lock_guard guard(state_mutex_);
  return recovery_note_;
}

void DataService::backup_if_changed() {
  Database& db = wait_ready();
  std::lock_guard guard(db.lock());
  int64_t changes = db.total_changes();
  {
    std::lock_guard state(state_mutex_);
    if (changes == changes_at_last_backup_) return;
  }
  try {
    write_backup(db, data_dir_ / "backups", file_stamp(clock_));
    std::lock_guard state(state_mutex_);
    changes_at_last_backup_ = changes;
  } catch (const std::exception& error) {
    std::cerr << "[storage] backup failed: " << error.what() << std::endl;
  }
}

void DataService::backup_loop() {
  backup_if_changed();  // the start-up backup
  std::unique_lock guard(state_mutex_);
  while (!stopping_) {
    if (state_changed_.wait_for(guard, kBackupInterval, [this] { return stopping_; })) break;
    guard.unlock();
    backup_if_changed();
    guard.lock();
  }
}

}  // namespace lectorin
