/*
 * A window system that shows nothing: it records each message box, window show, close and sent
 * message as an event with a rising sequence number, for tests to read back through Events.
 * Answers come from queues that tests fill beforehand (QueueAnswer, QueueModalResult) or from a
 * modal handler, else from each box's default; sent messages go to per-target host handlers, and
 * posted ones wait until DeliverPostedMessages. Timers run on a virtual clock that only
 * AdvanceTime moves, or all at once through FireTimers. One mutex guards all state, and it is
 * released before any handler or callback runs, so that these can call back into the system.
 */
#include "platform/HeadlessWindowSystem.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// Windows raises intervals below this to it; a zero interval would
// otherwise fire forever within one AdvanceTime.
constexpr uint64_t kMinimumIntervalMs = 10;

}  // namespace

// Names for ToString; a value outside the enum gives "?".
const char* WindowEventKindName(TWindowEventKind kind) {
  switch (kind) {
    case TWindowEventKind::MessageBox: return "MessageBox";
    case TWindowEventKind::ShowWindow: return "ShowWindow";
    case TWindowEventKind::ShowModal: return "ShowModal";
    case TWindowEventKind::CloseWindow: return "CloseWindow";
    case TWindowEventKind::SendMessage: return "SendMessage";
  }
  return "?";
}

// The numeric tail goes through a 160-byte buffer, which snprintf truncates rather than overruns;
// ShowModal, ShowWindow and CloseWindow put the class name unquoted before the quoted caption.
QLString TWindowEvent::ToString() const {
  char numbers[160];
  QLString out = WindowEventKindName(Kind);
  switch (Kind) {
    case TWindowEventKind::MessageBox:
      std::snprintf(numbers, sizeof numbers, " flags 0x%X answer %d%s", Flags, Answer, Defaulted ? " (default)" : "");
      return out + " \"" + Text + "\" caption \"" + Caption + "\"" + numbers;
    case TWindowEventKind::ShowModal:
      std::snprintf(numbers, sizeof numbers, " result %d%s", Answer, Defaulted ? " (default)" : "");
      return out + " " + Text + " \"" + Caption + "\"" + numbers;
    case TWindowEventKind::ShowWindow:
    case TWindowEventKind::CloseWindow:
      return out + " " + Text + " \"" + Caption + "\"";
    case TWindowEventKind::SendMessage:
      std::snprintf(numbers, sizeof numbers, " to %p message %u wParam %ju lParam %jd result %jd", Target, Message,
                    static_cast<uintmax_t>(WParam), static_cast<intmax_t>(LParam), static_cast<intmax_t>(Result));
      return out + numbers;
  }
  return out;
}

// Takes mutex_ itself, so callers record outside their own lock; nextSequence_ is never reset, so
// numbers stay unique across ClearEvents.
uint64_t THeadlessWindowSystem::Record(TWindowEvent event) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t sequence = nextSequence_++;
  events_.emplace_back(sequence, std::move(event));
  return sequence;
}

// Callers hold mutex_; the null result covers a ClearEvents between recording an event and filling
// in its outcome.
TWindowEvent* THeadlessWindowSystem::Find(uint64_t sequence) {
  // Outcomes are filled in soon after the event is recorded: search back.
  for (auto it = events_.rbegin(); it != events_.rend(); ++it)
    if (it->first == sequence) return &it->second;
  return nullptr;  // cleared meanwhile
}

int THeadlessWindowSystem::MessageBox(const QLString& text, const QLString& caption, unsigned flags) {
  std::vector<int> buttons = MessageBoxButtons(flags);
  TWindowEvent event;
  event.Kind = TWindowEventKind::MessageBox;
  event.Text = text;
  event.Caption = caption;
  event.Flags = flags;
  event.Answer = MessageBoxDefaultAnswer(flags);
  event.Defaulted = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A single-button box never takes a queued answer, so the answer waits for the next box that
    // offers a choice.
    if (buttons.size() > 1 && !answers_.empty()) {
      int answer = answers_.front();
      answers_.pop_front();
      // The answer is already popped and no event is recorded when this throws.
      if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
        throw std::logic_error("queued answer " + std::to_string(answer) + " is not a button of the message box \"" +
                               text + "\"");
      }
      event.Answer = answer;
      event.Defaulted = false;
    }
  }
  int answer = event.Answer;
  Record(std::move(event));
  return answer;
}

int THeadlessWindowSystem::ShowWindow(TWindowModel& window, bool modal) {
  TWindowEvent event;
  event.Kind = modal ? TWindowEventKind::ShowModal : TWindowEventKind::ShowWindow;
  event.Text = window.ClassName();
  event.Caption = window.Caption();
  // The event is recorded before the outcome is known, and its answer is filled in afterwards
  // through its sequence number.
  uint64_t sequence = Record(event);
  TModalHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A window shown twice stays in open_ once; a non-modal one stays until CloseWindow or
    // WindowDestroyed removes it.
    if (std::find(open_.begin(), open_.end(), &window) == open_.end()) open_.push_back(&window);
    if (!modal) return 0;
    handler = modalHandler_;
  }

  // However the modal run ends, even by an exception, the window is no
  // longer open afterwards.
  struct TCloseAfter {
    THeadlessWindowSystem& System;
    TWindowModel& Window;
    ~TCloseAfter() {
      std::lock_guard<std::mutex> lock(System.mutex_);
      auto& open = System.open_;
      open.erase(std::remove(open.begin(), open.end(), &Window), open.end());
    }
  } closeAfter{*this, window};

  // The handler takes precedence over the queue, so with a handler set queued modal results are
  // not consumed; with neither the result is IDCANCEL.
  int result = IDCANCEL;
  bool defaulted = true;
  if (handler) {
    result = handler(window);
    defaulted = false;
  } else {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!modalResults_.empty()) {
      result = modalResults_.front();
      modalResults_.pop_front();
      defaulted = false;
    }
  }
  // This lock is declared after closeAfter, so it is released before TCloseAfter's destructor
  // takes the same non-recursive mutex; in the other order the destructor would deadlock.
  std::lock_guard<std::mutex> lock(mutex_);
  if (TWindowEvent* recorded = Find(sequence)) {
    recorded->Answer = result;
    recorded->Defaulted = defaulted;
  }
  return result;
}

void THeadlessWindowSystem::CloseWindow(TWindowModel& window) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find(open_.begin(), open_.end(), &window);
    // Only an open window records a CloseWindow event, so closing twice records once.
    if (it == open_.end()) return;
    open_.erase(it);
  }
  TWindowEvent event;
  event.Kind = TWindowEventKind::CloseWindow;
  event.Text = window.ClassName();
  event.Caption = window.Caption();
  Record(std::move(event));
}

void THeadlessWindowSystem::WindowDestroyed(const TWindowModel& window) {
  std::lock_guard<std::mutex> lock(mutex_);
  // No event is recorded for a destroyed window.
  open_.erase(std::remove(open_.begin(), open_.end(), &window), open_.end());
}

intptr_t THeadlessWindowSystem::SendMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) {
  TWindowEvent event;
  event.Kind = TWindowEventKind::SendMessage;
  event.Target = target;
  event.Message = message;
  event.WParam = wParam;
  event.LParam = lParam;
  // Recorded before the handler runs, so messages the handler sends in turn get later sequence
  // numbers; with no handler the result is 0.
  uint64_t sequence = Record(event);
  THostHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hostHandlers_.find(target);
    if (it != hostHandlers_.end()) handler = it->second;
  }
  intptr_t result = handler ? handler(message, wParam, lParam) : 0;
  std::lock_guard<std::mutex> lock(mutex_);
  if (TWindowEvent* recorded = Find(sequence)) recorded->Result = result;
  return result;
}

bool THeadlessWindowSystem::PostMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A target without a handler refuses the post, and nothing is queued.
  if (hostHandlers_.find(target) == hostHandlers_.end()) return false;
  posted_.push_back(TPosted{target, message, wParam, lParam});
  return true;
}

void THeadlessWindowSystem::SetMessageHandler(QLHandle target, TMessageHandler handler) {
  // An empty handler removes the target's handler.
  if (handler)
    SetHostHandler(target, std::move(handler));
  else
    RemoveHostHandler(target);
}

int THeadlessWindowSystem::DeliverPostedMessages() {
  std::deque<TPosted> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping takes the current batch, so messages posted during delivery wait for the next call.
    batch.swap(posted_);
  }
  int delivered = 0;
  for (const TPosted& p : batch) {
    bool known;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Checked per message because an earlier delivery may have removed this target's handler.
      known = hostHandlers_.find(p.Target) != hostHandlers_.end();
    }
    if (!known) continue;  // the target went before its turn
    SendMessage(p.Target, p.Message, p.WParam, p.LParam);
    ++delivered;
  }
  return delivered;
}

size_t THeadlessWindowSystem::PendingPostedMessages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return posted_.size();
}

int THeadlessWindowSystem::SetTimer(unsigned intervalMs, std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  int id = nextTimerId_++;
  TTimer timer;
  // The floor keeps AdvanceTime finite: SetTimer(0) at time 0 gets interval 10 and is first due at
  // 10.
  timer.IntervalMs = std::max<uint64_t>(intervalMs, kMinimumIntervalMs);
  timer.Due = now_ + timer.IntervalMs;
  timer.Callback = std::make_shared<std::function<void()>>(std::move(callback));
  timers_.emplace(id, std::move(timer));
  return id;
}

bool THeadlessWindowSystem::KillTimer(int timerId) {
  std::lock_guard<std::mutex> lock(mutex_);
  return timers_.erase(timerId) > 0;
}

uint64_t THeadlessWindowSystem::Now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

// Fires timers in due order up to now plus ms, moving the clock to each due time; for example,
// from 0 with one timer of interval 10, AdvanceTime(35) fires at 10, 20 and 30, returns 3 and
// leaves the clock at 35. The scan restarts after each callback, so timers set or killed inside it
// are taken into account, and a new one due before the target fires in the same call.
int THeadlessWindowSystem::AdvanceTime(uint64_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t target = now_ + ms;
  int fired = 0;
  for (;;) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.Due <= target && (next == timers_.end() || it->second.Due < next->second.Due)) next = it;
    }
    if (next == timers_.end()) break;
    now_ = next->second.Due;
    next->second.Due += next->second.IntervalMs;
    // The callback stays alive while it runs even if it kills its timer.
    std::shared_ptr<std::function<void()>> callback = next->second.Callback;
    lock.unlock();
    (*callback)();
    ++fired;
    lock.lock();
  }
  // After the last firing the clock ends at the target even when no timer was due.
  now_ = std::max(now_, target);
  return fired;
}

// Fires each existing timer once, whatever its due time, without moving the clock or any Due;
// timers created by a callback wait for the next call.
int THeadlessWindowSystem::FireTimers() {
  std::vector<int> ids;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : timers_) ids.push_back(entry.first);
  }
  int fired = 0;
  for (int id : ids) {
    std::shared_ptr<std::function<void()>> callback;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = timers_.find(id);
      if (it == timers_.end()) continue;  // killed by an earlier callback
      callback = it->second.Callback;
    }
    (*callback)();
    ++fired;
  }
  return fired;
}

size_t THeadlessWindowSystem::ActiveTimers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timers_.size();
}

void THeadlessWindowSystem::QueueAnswer(int answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Answers are consumed in the order queued.
  answers_.push_back(answer);
}

void THeadlessWindowSystem::QueueModalResult(int result) {
  std::lock_guard<std::mutex> lock(mutex_);
  modalResults_.push_back(result);
}

size_t THeadlessWindowSystem::PendingAnswers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answers_.size();
}

size_t THeadlessWindowSystem::PendingModalResults() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return modalResults_.size();
}

void THeadlessWindowSystem::SetModalHandler(TModalHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  modalHandler_ = std::move(handler);
}

void THeadlessWindowSystem::SetHostHandler(QLHandle target, THostHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  hostHandlers_[target] = std::move(handler);
}

bool THeadlessWindowSystem::HasHostHandler(QLHandle target) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return hostHandlers_.find(target) != hostHandlers_.end();
}

void THeadlessWindowSystem::RemoveHostHandler(QLHandle target) {
  std::lock_guard<std::mutex> lock(mutex_);
  hostHandlers_.erase(target);
}

std::vector<TWindowEvent> THeadlessWindowSystem::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<TWindowEvent> events;
  events.reserve(events_.size());
  for (const auto& entry : events_) events.push_back(entry.second);
  return events;
}

void THeadlessWindowSystem::ClearEvents() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Outcomes of events still running are dropped, since Find no longer finds them.
  events_.clear();
}

std::vector<const TWindowModel*> THeadlessWindowSystem::OpenWindows() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so callers can read it without holding the lock.
  return open_;
}

bool THeadlessWindowSystem::IsOpen(const TWindowModel& window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(open_.begin(), open_.end(), &window) != open_.end();
}

// Null when the current window system is not the headless one, for instance a borrowed host
// system.
THeadlessWindowSystem* HeadlessWindowSystem() { return dynamic_cast<THeadlessWindowSystem*>(&WindowSystem()); }
