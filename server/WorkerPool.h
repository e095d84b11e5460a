#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kvt {

// A fixed set of threads working off a queue of jobs. The queue may be
// bounded, so that a flood of one kind of work (password checks) is refused
// at the door instead of piling up.
class WorkerPool {
 public:
  // maxQueued 0: no bound on waiting jobs.
  WorkerPool(size_t threads, size_t maxQueued = 0);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False when the queue is full or the pool is stopping; the job is not run then.
  bool Submit(std::function<void()> job);
  // Whether a Submit() now would be taken (a single submitting thread can
  // rely on it: workers only ever make room).
  bool HasRoom();
  // Runs the jobs already queued, then joins the threads.
  void Stop();

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  size_t maxQueued_;
  bool stopping_ = false;
};

}  // namespace kvt
