#pragma once

#include <mutex>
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
  explicit TScriptWindowSystem(TEventPrinter& printer) : printer_(printer) {}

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

  TEventPrinter& printer_;
  mutable std::mutex stackMutex_;
  std::vector<TShown> stack_;
};
