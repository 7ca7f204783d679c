#include "http/worker_pool.h"

namespace lectorin {

void WorkerPool::enqueue(std::function<void()> job) {
  std::lock_guard guard(mutex_);
  jobs_.push_back(std::move(job));
  // A thread woken for an earlier job still counts as idle until it runs, so
  // comparing with the queue's length starts exactly the threads missing.
  if (!stopping_ && idle_ < jobs_.size() && threads_.size() < max_threads_) {
    threads_.emplace_back([this] { work(); });
  }
  job_ready_.notify_one();
}

void WorkerPool::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard guard(mutex_);
    stopping_ = true;
    threads.swap(threads_);
  }
  job_ready_.notify_all();
  for (std::thread& thread : threads) thread.join();
}

size_t WorkerPool::thread_count() const {
  std::lock_guard guard(mutex_);
  return threads_.size();
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    job_ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) return;  // stopping, and nothing left to run
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace lectorin
