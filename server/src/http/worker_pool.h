#pragma once
// The threads that serve the HTTP connections.
//
// cpp-httplib serves a keep-alive connection on one thread until it closes,
// and an AI answer holds its thread for as long as it streams. With a fixed
// number of threads, once that many connections are busy the next one is
// accepted but waits, unanswered, until one of them closes — a page's calls
// time out while others are served. This pool starts a thread whenever a
// connection finds none free, up to a limit far beyond what a writer's pages
// open, and keeps it for the next connection.
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lectorin {

class WorkerPool final : public httplib::TaskQueue {
 public:
  explicit WorkerPool(size_t max_threads) : max_threads_(max_threads) {}
  ~WorkerPool() override { shutdown(); }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs `job` on an idle thread, on a new one when none is idle, or once
  // one is free when the pool is at its limit.
  void enqueue(std::function<void()> job) override;
  // Runs the jobs already queued, then joins every thread.
  void shutdown() override;
  size_t thread_count() const;

 private:
  void work();

  const size_t max_threads_;
  mutable std::mutex mutex_;  // guards the members below
  std::condition_variable job_ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;  // threads waiting for a job
  bool stopping_ = false;
};

}  // namespace lectorin
