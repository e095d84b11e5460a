/*
 * Wraps the headless window system so that each message box, each window shown and each window
 * closed is printed through the event printer, and keeps a stack of open windows with the most
 * recently shown on top. Messages sent or posted from a thread other than the window thread are
 * queued under crossMutex_ and handled on the window thread by a timer tick that starts when
 * something is queued and stops once nothing is left. Forget is where a window leaves the stack,
 * and only its true result prints a close, so a showing is printed closed once even when
 * ShowWindow, CloseWindow and WindowDestroyed all reach the same window.
 */
#include "host/ScriptWindowSystem.h"

#include <algorithm>

int TScriptWindowSystem::MessageBox(const QLString& text, const QLString& caption, unsigned flags) {
  int answer = THeadlessWindowSystem::MessageBox(text, caption, flags);
  // The second argument tells the printer whether the box offered a choice, that is, more than one
  // button.
  printer_.Message(text, MessageBoxButtons(flags).size() > 1, answer);
  return answer;
}

int TScriptWindowSystem::ShowWindow(TWindowModel& window, bool modal) {
  const QLString className = window.ClassName();
  bool alreadyOpen = false;
  {
    std::lock_guard<std::mutex> lock(stackMutex_);
    // A window shown again while still on the stack keeps its place and is not printed as opened a
    // second time.
    for (const TShown& shown : stack_) alreadyOpen = alreadyOpen || shown.Window == &window;
    if (!alreadyOpen) stack_.push_back(TShown{&window, className});
  }
  if (!alreadyOpen) printer_.Open(className);
  // The stack lock is released before this call: a modal run goes on to run commands that read the
  // stack, and std::mutex is not recursive.
  int result = THeadlessWindowSystem::ShowWindow(window, modal);
  // A modal run that ended without the window closing itself (the script
  // ran out, or the run took a queued result) closed it all the same.
  QLString closed;
  if (modal && Forget(window, closed)) printer_.Close(closed);
  return result;
}

void TScriptWindowSystem::CloseWindow(TWindowModel& window) {
  THeadlessWindowSystem::CloseWindow(window);
  QLString closed;
  if (Forget(window, closed)) printer_.Close(closed);
}

// Forget only compares addresses and never touches the window, so it also works for a window being
// destroyed; the printed class comes from the stored TShown.
void TScriptWindowSystem::WindowDestroyed(const TWindowModel& window) {
  THeadlessWindowSystem::WindowDestroyed(window);
  QLString closed;
  if (Forget(window, closed)) printer_.Close(closed);
}

bool TScriptWindowSystem::Forget(const TWindowModel& window, QLString& className) {
  std::lock_guard<std::mutex> lock(stackMutex_);
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](const TShown& s) { return s.Window == &window; });
  if (it == stack_.end()) return false;
  className = it->ClassName;
  stack_.erase(it);
  return true;
}

std::vector<TWindowModel*> TScriptWindowSystem::Stack() const {
  std::lock_guard<std::mutex> lock(stackMutex_);
  std::vector<TWindowModel*> windows;
  for (const TShown& shown : stack_) windows.push_back(shown.Window);
  return windows;
}

TWindowModel* TScriptWindowSystem::Top() const {
  std::lock_guard<std::mutex> lock(stackMutex_);
  return stack_.empty() ? nullptr : stack_.back().Window;
}

bool TScriptWindowSystem::BringToTop(TWindowModel& window) {
  std::lock_guard<std::mutex> lock(stackMutex_);
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](const TShown& s) { return s.Window == &window; });
  if (it == stack_.end()) return false;
  // Copied before the erase, which invalidates the iterator.
  TShown shown = *it;
  stack_.erase(it);
  stack_.push_back(shown);
  return true;
}

TScriptWindowSystem::~TScriptWindowSystem() {
  std::lock_guard<std::mutex> lock(crossMutex_);
  // From here on SendMessage returns 0 and PostMessage returns false instead of queuing anything.
  closing_ = true;
  for (auto& send : crossSends_)
    if (!send->Posted) send->Answer.set_value(0);
  crossSends_.clear();
}

intptr_t TScriptWindowSystem::SendMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) {
  // On the window thread the call is made directly: the tick that would deliver it runs on this
  // same thread, so waiting for it would never end.
  if (std::this_thread::get_id() == windowThread_)
    return THeadlessWindowSystem::SendMessage(target, message, wParam, lParam);
  auto send = std::make_shared<TCrossSend>();
  send->Target = target;
  send->Message = message;
  send->WParam = wParam;
  send->LParam = lParam;
  std::future<intptr_t> answer = send->Answer.get_future();
  {
    std::lock_guard<std::mutex> lock(crossMutex_);
    if (closing_) return 0;
    crossSends_.push_back(send);
    EnsureDeliveryTick();
  }
  // Blocks until DeliveryTick sets the handler's result or the destructor sets 0.
  return answer.get();
}

bool TScriptWindowSystem::PostMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (std::this_thread::get_id() == windowThread_) {
    if (!THeadlessWindowSystem::PostMessage(target, message, wParam, lParam)) return false;
    std::lock_guard<std::mutex> lock(crossMutex_);
    // The message sits in the headless queue; the tick's DeliverPostedMessages is what delivers
    // it.
    EnsureDeliveryTick();
    return true;
  }
  // From another thread the message joins that thread's sends, so that
  // they reach the window in the order they were made.
  if (!HasHostHandler(target)) return false;
  auto post = std::make_shared<TCrossSend>();
  post->Target = target;
  post->Message = message;
  post->WParam = wParam;
  post->LParam = lParam;
  post->Posted = true;
  std::lock_guard<std::mutex> lock(crossMutex_);
  if (closing_) return false;
  crossSends_.push_back(post);
  EnsureDeliveryTick();
  return true;
}

void TScriptWindowSystem::EnsureDeliveryTick() {
  // A timer id of 0 means no tick is running, so at most one tick exists at a time.
  if (deliveryTimer_ == 0 && !closing_) deliveryTimer_ = SetTimer(10, [this] { DeliveryTick(); });
}

void TScriptWindowSystem::DeliveryTick() {
  std::deque<std::shared_ptr<TCrossSend>> sends;
  {
    std::lock_guard<std::mutex> lock(crossMutex_);
    // Swapped out so handlers run without the lock; sends or posts they make queue up for the next
    // tick.
    sends.swap(crossSends_);
  }
  for (auto& send : sends) {
    if (send->Posted) {
      if (HasHostHandler(send->Target))  // a target gone meanwhile drops it
        THeadlessWindowSystem::SendMessage(send->Target, send->Message, send->WParam, send->LParam);
      continue;
    }
    send->Answer.set_value(THeadlessWindowSystem::SendMessage(send->Target, send->Message, send->WParam, send->LParam));
  }
  DeliverPostedMessages();
  std::lock_guard<std::mutex> lock(crossMutex_);
  // Quiet again: the tick stops until the next message from another thread.
  if (crossSends_.empty() && PendingPostedMessages() == 0 && deliveryTimer_ != 0) {
    KillTimer(deliveryTimer_);
    deliveryTimer_ = 0;
  }
}
