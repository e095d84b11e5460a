/*
 * Threads started by the constructor each loop in Work, taking jobs from one deque under a single
 * mutex. Submit appends a job and wakes one worker. Stop sets the flag, wakes all workers and
 * joins them.
 */
#include "server/WorkerPool.h"

namespace kvt {

WorkerPool::WorkerPool(size_t threads, size_t maxQueued) : maxQueued_(maxQueued) {
  // A pool of zero threads would never run a queued job, so at least one thread is started.
  if (threads == 0) threads = 1;
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() { Stop(); }

bool WorkerPool::Submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || (maxQueued_ > 0 && queue_.size() >= maxQueued_)) return false;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

bool WorkerPool::HasRoom() {
  std::lock_guard lock(mutex_);
  return !stopping_ && (maxQueued_ == 0 || queue_.size() < maxQueued_);
}

void WorkerPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      // The predicate covers spurious wakeups. After Stop, workers keep draining the queue and
      // leave only once it is empty.
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to do
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();
  }
}

}  // namespace kvt
