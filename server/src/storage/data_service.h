#pragma once
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

#include "resources/store.h"
#include "storage/clock_ids.h"
#include "storage/database.h"

namespace lectorin {

// Owns the database of the data directory: opens it (off the listening
// thread, so the server answers at once), recovers it from a backup when it
// is damaged, hands it to one request at a time, and writes backups.
class DataService {
 public:
  explicit DataService(std::filesystem::path data_dir);
  ~DataService();
  DataService(const DataService&) = delete;
  DataService& operator=(const DataService&) = delete;

  // Opens the database and starts the backup timer; call once, from any thread.
  void open();

  // Runs `work` with the store inside one transaction, committed when it
  // returns and rolled back when it throws. Waits for open() to finish.
  template <class Work>
  auto transact(Work&& work) {
    Database& db = wait_ready();
    std::lock_guard guard(db.lock());
    Store store{db, clock_};
    Transaction tx(db);
    if constexpr (std::is_void_v<decltype(work(store))>) {
      work(store);
      tx.commit();
    } else {
      auto result = work(store);
      tx.commit();
      return result;
    }
  }

  // Writes a backup when anything changed since the last one.
  void backup_if_changed();
  const std::filesystem::path& data_dir() const { return data_dir_; }
  // What start-up had to repair, for the writer; empty when nothing.
  std::string recovery_note() const;

 private:
  Database& wait_ready();
  void backup_loop();

  const std::filesystem::path data_dir_;
  ClockIds clock_;
  std::unique_ptr<Database> db_;  // set once by open(), then constant

  mutable std::mutex state_mutex_;  // guards the members below
  std::condition_variable state_changed_;
  bool opened_ = false;
  bool stopping_ = false;
  std::string open_error_;
  std::string recovery_note_;
  int64_t changes_at_last_backup_ = -1;

  std::thread backup_thread_;
};

}  // namespace lectorin
