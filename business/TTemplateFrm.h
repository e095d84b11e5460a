#pragma once

#include <cstdint>

#include "business/TBaseTemplateFrm.h"
#include "controls/StatusBar.h"
#include "controls/Timer.h"

// The base of the business windows: the window template plus a status bar
// and the one-shot initialisation timer.
//
// When the window is shown, InitTm starts (Tag 0, 50 ms). Its first tick
// stops it and, the first time only, fills every visible combo box that
// names a system-parameter table (SysParameter), runs the window's business
// initialisation (InitFormData), and tells the host the window is ready:
// 1325 ten times, then 1332 with the caption. A window shown again is not
// initialised again.
//
// While a long operation runs the window may use the same timer as a busy
// display (StartBusy / StopBusy): Tag 1 shows the elapsed time in the
// status bar.
class TTemplateFrm : public TBaseTemplateFrm {
 public:
  TTemplateFrm();
  QLString ClassName() const override { return "TTemplateFrm"; }

  TQLStatusBar StatusBar{"StatusBar", 2};
  TQLTimer InitTm{"InitTm"};

  bool Initialized() const { return initialized_; }
  // The mouse cursor: busy while an operation runs.
  bool BusyCursor() const { return busyCursor_; }

  intptr_t WndProc(unsigned message, uintptr_t wParam, intptr_t lParam) override;

  // The busy display: the status bar's first panel shows the seconds since
  // StartBusy at every tick of InitTm.
  void StartBusy();
  void StopBusy();

 protected:
  // The window's business initialisation: code tables, defaults, the first
  // queries. Runs once, after the window is on screen.
  virtual void InitFormData() {}
  // The result of asynchronous work, delivered by host message 1229 with
  // its first parameter.
  virtual void HandleAsyncResult(uintptr_t result) {}

  void FormShow() override;

 private:
  void InitTmTimer();
  void FillParameterComboBoxes();

  bool initialized_ = false;
  bool busyCursor_ = false;
  int64_t busySinceMs_ = 0;  // monotonic clock
};
