#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/WindowSystem.h"

enum class TWindowEventKind { MessageBox, ShowWindow, ShowModal, CloseWindow, SendMessage };

// One thing the headless window system was asked to do.
struct TWindowEvent {
  TWindowEventKind Kind = TWindowEventKind::MessageBox;
  // MessageBox: the text and caption. Windows: the class name and caption.
  QLString Text;
  QLString Caption;
  unsigned Flags = 0;  // MessageBox flags
  // The button chosen (MessageBox) or the modal result (ShowModal).
  int Answer = 0;
  // True when no queued answer or modal handler decided: the default
  // button, the only button, or IDCANCEL for a modal window.
  bool Defaulted = false;
  // SendMessage: the target, the message and its parameters, the answer.
  QLHandle Target = nullptr;
  unsigned Message = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;

  // One line for logs and failure messages, such as
  // MessageBox "Save?" caption "Payment" flags 0x4 answer 6 (default).
  QLString ToString() const;
};

const char* WindowEventKindName(TWindowEventKind kind);

// The window system of tests and the scripted driver: nothing is drawn.
// Questions are answered from a queue, modal windows are driven by a
// handler or take a queued result, messages to the host go to registered
// handlers, and timers run on a clock that only moves when told. Every
// call is recorded in order.
class THeadlessWindowSystem : public TWindowSystem {
 public:
  using THostHandler = std::function<intptr_t(unsigned message, uintptr_t wParam, intptr_t lParam)>;
  using TModalHandler = std::function<int(TWindowModel& window)>;

  // A message box with more than one button takes the next queued answer,
  // which must be one of its buttons (else std::logic_error: the script and
  // the code disagree). Without one it takes its default button. A box with
  // one button never takes from the queue.
  int MessageBox(const QLString& text, const QLString& caption, unsigned flags) override;

  // Modal: the window is open while the modal handler (if set) runs and
  // returns its result; else the next queued modal result is taken; else
  // the result is IDCANCEL, as if the operator closed it. Either way the
  // window is closed afterwards. Non-modal: the window stays open.
  int ShowWindow(TWindowModel& window, bool modal) override;
  // Closing a window that is not open does nothing.
  void CloseWindow(TWindowModel& window) override;

  // Calls the handler registered for `target` and returns its answer; a
  // target without a handler answers 0. The handler runs on the calling
  // thread (there is no window thread to wait for) without any lock held,
  // so it may use the window system itself.
  intptr_t SendMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) override;
  // Queues the message when `target` has a handler; DeliverPostedMessages
  // hands the queue out (there is no loop of its own).
  bool PostMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) override;
  // The same table as SetHostHandler.
  void SetMessageHandler(QLHandle target, TMessageHandler handler) override;

  // Delivers the messages posted so far, in order, on the calling thread
  // (recorded as SendMessage events); those posted meanwhile wait for the
  // next call. Returns the number delivered to a handler.
  int DeliverPostedMessages();
  size_t PendingPostedMessages() const;

  int SetTimer(unsigned intervalMs, std::function<void()> callback) override;
  bool KillTimer(int timerId) override;

  void WindowDestroyed(const TWindowModel& window) override;

  // Scripting.
  void QueueAnswer(int answer);
  void QueueModalResult(int result);
  size_t PendingAnswers() const;
  size_t PendingModalResults() const;
  void SetModalHandler(TModalHandler handler);
  void SetHostHandler(QLHandle target, THostHandler handler);
  void RemoveHostHandler(QLHandle target);
  bool HasHostHandler(QLHandle target) const;

  // The record.
  std::vector<TWindowEvent> Events() const;
  void ClearEvents();
  std::vector<const TWindowModel*> OpenWindows() const;
  bool IsOpen(const TWindowModel& window) const;

  // The timer clock, in milliseconds since the system was made.
  uint64_t Now() const;
  // Moves the clock forward, firing each timer as often as it falls due on
  // the way, in order of due time (then of id); timers set or killed by a
  // callback take effect at once. Returns the number of calls.
  int AdvanceTime(uint64_t ms);
  // Fires every running timer once, in id order, without moving the clock.
  int FireTimers();
  size_t ActiveTimers() const;

 private:
  struct TTimer {
    uint64_t IntervalMs = 0;
    uint64_t Due = 0;
    std::shared_ptr<std::function<void()>> Callback;
  };

  // Appends an event and returns its sequence number, by which a later
  // Complete* fills in the outcome.
  uint64_t Record(TWindowEvent event);
  TWindowEvent* Find(uint64_t sequence);

  mutable std::mutex mutex_;
  std::deque<int> answers_;
  std::deque<int> modalResults_;
  TModalHandler modalHandler_;
  std::map<QLHandle, THostHandler> hostHandlers_;
  struct TPosted {
    QLHandle Target;
    unsigned Message;
    uintptr_t WParam;
    intptr_t LParam;
  };
  std::deque<TPosted> posted_;
  std::vector<std::pair<uint64_t, TWindowEvent>> events_;
  uint64_t nextSequence_ = 1;
  std::vector<const TWindowModel*> open_;
  std::map<int, TTimer> timers_;
  int nextTimerId_ = 1;
  uint64_t now_ = 0;
};

// The current window system when it is the headless one, else nullptr.
THeadlessWindowSystem* HeadlessWindowSystem();
