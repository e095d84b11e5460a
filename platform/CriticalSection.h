#pragma once

#include <mutex>

// The stand-in for a critical section. The module holds one process-wide
// instance that the payee look-up worker takes with TryEnter so that only
// one worker runs at a time. Unlike a Windows critical section it is not
// recursive: a thread must not Enter what it already holds. The lower-case
// names make it usable with std::lock_guard and std::unique_lock.
class TCriticalSection {
 public:
  TCriticalSection() = default;
  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;

  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  // True when the section was free and is now held by the caller.
  bool TryEnter() { return mutex_.try_lock(); }

  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }

 private:
  std::mutex mutex_;
};
