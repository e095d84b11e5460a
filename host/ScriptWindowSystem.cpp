#include "host/ScriptWindowSystem.h"

#include <algorithm>

int TScriptWindowSystem::MessageBox(const QLString& text, const QLString& caption, unsigned flags) {
  int answer = THeadlessWindowSystem::MessageBox(text, caption, flags);
  printer_.Message(text, MessageBoxButtons(flags).size() > 1, answer);
  return answer;
}

int TScriptWindowSystem::ShowWindow(TWindowModel& window, bool modal) {
  const QLString className = window.ClassName();
  bool alreadyOpen = false;
  {
    std::lock_guard<std::mutex> lock(stackMutex_);
    for (const TShown& shown : stack_) alreadyOpen = alreadyOpen || shown.Window == &window;
    if (!alreadyOpen) stack_.push_back(TShown{&window, className});
  }
  if (!alreadyOpen) printer_.Open(className);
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
  TShown shown = *it;
  stack_.erase(it);
  stack_.push_back(shown);
  return true;
}
