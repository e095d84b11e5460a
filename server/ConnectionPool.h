#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace kvt {

// The connections of a store; a transaction takes one for its whole life
// and waits while all are taken.
template <class Connection>
class ConnectionPool {
 public:
  void Add(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    idle_.push_back(connection.get());
    all_.push_back(std::move(connection));
  }
  Connection& First() { return *all_.front(); }

  Connection* Acquire() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !idle_.empty(); });
    Connection* c = idle_.back();
    idle_.pop_back();
    return c;
  }
  void Release(Connection* c) {
    {
      std::lock_guard lock(mutex_);
      idle_.push_back(c);
    }
    available_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<Connection*> idle_;
  std::vector<std::unique_ptr<Connection>> all_;
};

}  // namespace kvt
