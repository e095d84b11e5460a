/*
 * Wraps a window-system timer whose id is nonzero exactly while it runs. Enabling starts it,
 * disabling or destruction kills it, and each tick calls OnTimer.
 */
#include "controls/Timer.h"

#include "platform/WindowSystem.h"

TQLTimer::TQLTimer(QLString name) : TQLControl(TControlKind::Timer, std::move(name)) {
  // The base setters are used rather than the overrides, so construction starts no timer.
  TQLControl::SetEnabled(false);
  TQLControl::SetVisible(false);
}

TQLTimer::~TQLTimer() { Kill(); }

void TQLTimer::SetInterval(unsigned ms) {
  if (interval_ == ms) return;
  interval_ = ms;
  // A stopped timer simply keeps the new interval for its next start.
  if (Running()) {
    Kill();
    timerId_ = WindowSystem().SetTimer(interval_, [this] { Tick(); });
  }
}

void TQLTimer::SetEnabled(bool enabled) {
  if (enabled && !Running()) timerId_ = WindowSystem().SetTimer(interval_, [this] { Tick(); });
  if (!enabled) Kill();
  TQLControl::SetEnabled(enabled);
}

void TQLTimer::Kill() {
  if (timerId_ == 0) return;
  WindowSystem().KillTimer(timerId_);
  timerId_ = 0;
}

void TQLTimer::Tick() {
  // The handler may stop the timer or free the window that holds it.
  if (OnTimer) OnTimer(*this);
}
