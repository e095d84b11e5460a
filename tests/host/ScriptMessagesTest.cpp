// Messages from another thread in the scripted driver's window system: a
// worker's send waits for the script's pump and is answered on the script's
// thread; its posts and sends keep their order; nothing is delivered to a
// target that went.
#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <thread>

#include "host/EventPrinter.h"
#include "host/ScriptWindowSystem.h"
#include "tests/support/WaitFor.h"

namespace {

class ScriptMessagesTest : public ::testing::Test {
 protected:
  // Pumps as the driver does until `done` is ready; false when it is not
  // within a generous limit.
  template <typename T>
  bool PumpUntil(std::future<T>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      system.AdvanceTime(10);
    }
    return true;
  }

  std::ostringstream out;
  TEventPrinter printer{out};
  TScriptWindowSystem system{printer};
  int target = 0;
};

TEST_F(ScriptMessagesTest, AWorkersMessagesReachTheScriptThreadInTheOrderMade) {
  std::vector<std::string> got;
  std::vector<std::thread::id> threads;
  system.SetMessageHandler(&target, [&](unsigned m, uintptr_t, intptr_t) {
    got.push_back(std::to_string(m));
    threads.push_back(std::this_thread::get_id());
    return intptr_t(m * 10);
  });
  std::future<intptr_t> worker = std::async(std::launch::async, [&] {
    EXPECT_TRUE(system.PostMessage(&target, 1, 0, 0));
    intptr_t answer = system.SendMessage(&target, 2, 0, 0);
    int unknown = 0;
    EXPECT_FALSE(system.PostMessage(&unknown, 9, 0, 0));
    EXPECT_TRUE(system.PostMessage(&target, 3, 0, 0));
    return answer;
  });
  ASSERT_TRUE(PumpUntil(worker)) << "the worker's messages were never all handled";
  EXPECT_EQ(worker.get(), 20);
  system.AdvanceTime(10);
  EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "3"}));
  for (std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  system.AdvanceTime(20);
  EXPECT_EQ(system.ActiveTimers(), 0u);  // the delivery tick stops when nothing waits

  // A target forgotten before the pump: its posted message is dropped.
  std::async(std::launch::async, [&] { EXPECT_TRUE(system.PostMessage(&target, 4, 0, 0)); }).get();
  system.SetMessageHandler(&target, nullptr);
  system.AdvanceTime(10);
  EXPECT_EQ(got.size(), 3u);
}

TEST(ScriptMessages, ASenderStillWaitingWhenTheSystemGoesGetsZero) {
  std::ostringstream out;
  TEventPrinter printer{out};
  auto system = std::make_unique<TScriptWindowSystem>(printer);
  int target = 0;
  system->SetMessageHandler(&target, [](unsigned, uintptr_t, intptr_t) { return intptr_t(1); });
  std::promise<void> sending;
  std::future<intptr_t> worker = std::async(std::launch::async, [&] {
    sending.set_value();
    return system->SendMessage(&target, 5, 0, 0);
  });
  sending.get_future().wait();
  ASSERT_TRUE(kvtest::WaitFor([&] { return system->ActiveTimers() != 0; })) << "the send was never queued";
  system.reset();
  EXPECT_EQ(worker.get(), 0);
}

}  // namespace
