#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "server/Store.h"

namespace kvt {

// Group commit for a store with one writer at a time: the work of callers
// that arrive while a group commits queues up, and the next committer runs
// all of it in one writing transaction, each work in a Nested step of its
// own, with one commit. No caller returns before the commit that holds its
// work has returned, so a reply never precedes durability; a work that
// throws leaves nothing and gets its own exception back; should the store
// lose the whole transaction, or its commit fail, every caller of the group
// gets the error and nothing of the group stays.
class WriteGroups {
 public:
  using Work = std::function<void(StoreTransaction&)>;
  using Opener = std::function<std::unique_ptr<StoreTransaction>()>;

  // `open` begins the writing transaction of a group.
  void Write(const Work& work, const Opener& open);

 private:
  struct Pending {
    const Work* work;
    std::exception_ptr error;
    bool done = false;
  };
  static void CommitGroup(const std::vector<Pending*>& group, const Opener& open);

  std::mutex mutex_;
  std::condition_variable done_;
  std::vector<Pending*> queue_;
  bool committing_ = false;
};

}  // namespace kvt
