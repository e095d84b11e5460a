#pragma once

#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/EventPrinter.h"
#include "platform/HeadlessWindowSystem.h"

// The headless window system of the scripted driver: answers and modal
// runs as the headless one gives them (a queue, a modal handler), and every
// window shown or closed and every message box printed as it happens. It
// also keeps the open windows in the order they came up, the last on top:
// the script's commands act on the top one.
class TScriptWindowSystem : public THeadlessWindowSystem {
 public:
  // The thread that makes the system is its window thread.
  explicit TScriptWindowSystem(TEventPrinter& printer) : printer_(printer) {}
  // Senders still waiting on another thread get 0.
  ~TScriptWindowSystem() override;

  // Messages from other threads (a worker's) are handled on the window
  // thread, in the timer ticks of the script's pump: a send waits for its
  // tick, posted messages are delivered there in order.
  intptr_t SendMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) override;
  bool PostMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) override;

  int MessageBox(const QLString& text, const QLString& caption, unsigned flags) override;
  int ShowWindow(TWindowModel& window, bool modal) override;
  void CloseWindow(TWindowModel& window) override;
  void WindowDestroyed(const TWindowModel& window) override;

  // The open windows, first shown first; the last is the one on top.
  std::vector<TWindowModel*> Stack() const;
  TWindowModel* Top() const;
  // Puts an open window on top; false when it is not open.
  bool BringToTop(TWindowModel& window);

 private:
  struct TShown {
    TWindowModel* Window;
    QLString ClassName;  // kept: a window being destroyed can no longer tell
  };
  // Removes `window` from the stack; true (with its class) when it was there.
  bool Forget(const TWindowModel& window, QLString& className);

  struct TCrossSend {
    QLHandle Target;
    unsigned Message;
    uintptr_t WParam;
    intptr_t LParam;
    bool Posted = false;  // nobody waits for the answer
    std::promise<intptr_t> Answer;
  };
  // Starts the delivery tick unless it runs; crossMutex_ held.
  void EnsureDeliveryTick();
  void DeliveryTick();

  TEventPrinter& printer_;
  const std::thread::id windowThread_ = std::this_thread::get_id();
  std::mutex crossMutex_;
  std::deque<std::shared_ptr<TCrossSend>> crossSends_;
  int deliveryTimer_ = 0;
  bool closing_ = false;
  mutable std::mutex stackMutex_;
  std::vector<TShown> stack_;
};
