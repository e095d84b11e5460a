#pragma once

// A wait for a condition that another thread brings about, with a limit:
// a test whose condition never comes fails with its own message instead of
// hanging until the test runner kills it.
// <thread> brings the clocks; <chrono> itself does not compile with the GBK
// execution character set of some test programs.
#include <thread>

namespace kvtest {

// True as soon as `done()` is; false when `limit` passed first.
template <class Condition>
bool WaitFor(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace kvtest
