/*
 * Checks TCriticalSection from several threads. TryEnter from another thread fails while the
 * section is held and succeeds once it is left. Workers using TryEnter never overlap inside it.
 * Workers taking it through std::lock_guard lose no increments of a shared counter.
 */
#include "platform/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(CriticalSection, TryEnterFailsWhileAnotherThreadHoldsIt) {
  TCriticalSection section;
  section.Enter();
  bool acquiredElsewhere = true;
  // The attempt runs on a separate thread, so the result shows whether ownership by another thread
  // blocks TryEnter, not whether the owner can re-enter.
  std::thread([&] { acquiredElsewhere = section.TryEnter(); }).join();
  EXPECT_FALSE(acquiredElsewhere);
  section.Leave();
  std::thread([&] {
    acquiredElsewhere = section.TryEnter();
    if (acquiredElsewhere) section.Leave();
  }).join();
  EXPECT_TRUE(acquiredElsewhere);
}

TEST(CriticalSection, OnlyOneWorkerRunsAtATime) {
  // Workers that find the section taken give up, as the look-up worker does;
  // those that get in must never overlap.
  TCriticalSection section;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> ran{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (!section.TryEnter()) continue;
        // fetch_add returns the previous count, so any value other than 0 means another worker was
        // already inside.
        if (inside.fetch_add(1) != 0) ++overlaps;
        ++ran;
        inside.fetch_sub(1);
        section.Leave();
      }
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(overlaps, 0);
  // At least one successful entry is required, so the zero-overlap check cannot pass just because
  // every TryEnter failed.
  EXPECT_GT(ran, 0);

  long counter = 0;
  workers.clear();
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        // std::lock_guard calls lock() and unlock(), so TCriticalSection must offer those as well
        // as Enter/Leave; 4 threads × 10000 increments with none lost gives 40000.
        std::lock_guard<TCriticalSection> guard(section);
        ++counter;
      }
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(counter, 40000);
}
