#pragma once

#include <functional>

#include "controls/Control.h"

// A timer of a window, run by the window system on the window thread
// (deterministically by the headless one). Unlike a visible control it
// starts stopped: SetEnabled(true) or Start() runs it. Its Tag selects what
// the window does on a tick (the form template's initialisation timer).
class KV_EXPORT TQLTimer : public TQLControl {
 public:
  explicit TQLTimer(QLString name = QLString());
  ~TQLTimer() override;
  QLString ClassName() const override { return "TTimer"; }

  unsigned Interval() const { return interval_; }
  // A running timer restarts with the new interval.
  void SetInterval(unsigned ms);

  // Enabled means running.
  void SetEnabled(bool enabled) override;
  void Start() { SetEnabled(true); }
  void Stop() { SetEnabled(false); }
  bool Running() const { return timerId_ != 0; }

  std::function<void(TQLTimer&)> OnTimer;

 private:
  void Tick();
  void Kill();

  unsigned interval_ = 1000;
  int timerId_ = 0;
};
