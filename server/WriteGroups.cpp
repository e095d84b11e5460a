#include "server/WriteGroups.h"

#include <stdexcept>

namespace kvt {

void WriteGroups::Write(const Work& work, const Opener& open) {
  Pending mine{&work, nullptr};
  std::unique_lock lock(mutex_);
  queue_.push_back(&mine);
  // Either a committer takes this work into its group, or, once no one
  // commits, this caller commits everything that has queued up meanwhile.
  done_.wait(lock, [&] { return mine.done || !committing_; });
  if (!mine.done) {
    committing_ = true;
    std::vector<Pending*> group;
    group.swap(queue_);
    lock.unlock();
    CommitGroup(group, open);
    lock.lock();
    for (Pending* p : group) p->done = true;
    committing_ = false;
    done_.notify_all();
  }
  lock.unlock();
  if (mine.error) std::rethrow_exception(mine.error);
}

void WriteGroups::CommitGroup(const std::vector<Pending*>& group, const Opener& open) {
  auto failAll = [&](std::exception_ptr error) {
    for (Pending* p : group)
      if (!p->error) p->error = error;
  };
  std::unique_ptr<StoreTransaction> tx;
  try {
    tx = open();
  } catch (...) {
    failAll(std::current_exception());
    return;
  }
  for (Pending* p : group) {
    try {
      tx->Nested([&] { (*p->work)(*tx); });
    } catch (...) {
      p->error = std::current_exception();
    }
    if (tx->Lost()) {
      // The works before this one are gone with the transaction: none of
      // them may be answered as done.
      failAll(std::make_exception_ptr(std::runtime_error("the write transaction was rolled back by the store")));
      return;
    }
  }
  try {
    tx->Commit();
  } catch (...) {
    failAll(std::current_exception());
  }
}

}  // namespace kvt
