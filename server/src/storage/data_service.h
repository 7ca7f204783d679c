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

#include "errors/api_error.h"
#include "resources/store.h"
#include "storage/backups.h"
#include "storage/clock_ids.h"
#include "storage/database.h"

namespace lectorin {

// What start-up did about a damaged database, and when.
struct RecoveryNotice {
  Recovery recovery;
  std::string time;  // ISO 8601
};

// Owns the database of the data directory: opens it (off the listening
// thread, so the server answers at once), recovers it from a backup when it
// is damaged, hands it to one request at a time, and writes backups. When
// it cannot be opened (a full or read-only disk), every call tries again, so
// freeing the disk needs no restart.
class DataService {
 public:
  // `own_folder`: the data directory is Lectorin's own (the default one), so
  // an existing folder is made private too; a folder the writer chose keeps
  // its mode, while the files we keep in it are private either way.
  explicit DataService(std::filesystem::path data_dir, bool own_folder = true);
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
    db.reopen_if_writable();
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

  // Runs `work` with the store inside one read transaction on a connection
  // that only reads: a consistent view of the data while saves go on. For
  // long reads of a whole work (the review context of a novel, an export),
  // which under the lock of transact() would hold every save back. `work`
  // must not write. Without that connection it runs as transact() does.
  template <class Work>
  auto read(Work&& work) {
    Database* db = reader();
    if (!db) return transact(std::forward<Work>(work));
    std::lock_guard guard(db->lock());
    Store store{*db, clock_};
    Transaction tx(*db);
    auto result = work(store);
    tx.commit();
    return result;
  }

  // Writes a backup when anything changed since the last one.
  void backup_if_changed();
  const std::filesystem::path& data_dir() const { return data_dir_; }
  // What start-up had to repair, for the writer; nothing when nothing.
  // Waits for open() to finish.
  std::optional<RecoveryNotice> recovery();

 private:
  Database& wait_ready();
  // The reading connection, opened on first use; none when it cannot be.
  Database* reader();
  void open_locked();
  void backup_loop();

  const std::filesystem::path data_dir_;
  const bool own_folder_;
  ClockIds clock_;

  mutable std::mutex state_mutex_;  // guards the members below
  std::condition_variable state_changed_;
  std::unique_ptr<Database> db_;      // set once opened, then constant
  std::unique_ptr<Database> reader_;  // set on first use, then constant
  bool reader_failed_ = false;
  bool opened_ = false;  // the first attempt to open has ended
  bool stopping_ = false;
  std::optional<ApiError> open_failure_;  // why the last attempt failed
  std::optional<RecoveryNotice> recovery_;
  int64_t changes_at_last_backup_ = -1;

  std::thread backup_thread_;
};

}  // namespace lectorin
