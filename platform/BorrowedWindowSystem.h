#pragma once

#include "platform/WindowSystem.h"

// A host that draws windows itself (kvcounter's Qt or scripted window
// system) hands its window system to the libraries it loads: it registers
// the address of its TWindowSystem with the system command library under
// this key before InitModule, and the module (and the common module) route
// every window call to it. The host keeps the object alive until the
// libraries are unloaded. Both sides must be built from the same
// platform/WindowSystem.h: the calls cross the library boundary as virtual
// calls.
inline constexpr const char* kHostWindowSystemKey = "MainForm.WindowSystem";

// The current window system of a library when the host lent its own: every
// call goes to the host's object, which this one does not own.
class TBorrowedWindowSystem : public TWindowSystem {
 public:
  explicit TBorrowedWindowSystem(TWindowSystem& host) : host_(host) {}

  int MessageBox(const QLString& text, const QLString& caption, unsigned flags) override {
    return host_.MessageBox(text, caption, flags);
  }
  int ShowWindow(TWindowModel& window, bool modal) override { return host_.ShowWindow(window, modal); }
  void CloseWindow(TWindowModel& window) override { host_.CloseWindow(window); }
  intptr_t SendMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) override {
    return host_.SendMessage(target, message, wParam, lParam);
  }
  bool PostMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) override {
    return host_.PostMessage(target, message, wParam, lParam);
  }
  void SetMessageHandler(QLHandle target, TMessageHandler handler) override {
    host_.SetMessageHandler(target, std::move(handler));
  }
  int SetTimer(unsigned intervalMs, std::function<void()> callback) override {
    return host_.SetTimer(intervalMs, std::move(callback));
  }
  bool KillTimer(int timerId) override { return host_.KillTimer(timerId); }
  void WindowDestroyed(const TWindowModel& window) override { host_.WindowDestroyed(window); }

  TWindowSystem& Host() const { return host_; }

 private:
  TWindowSystem& host_;
};
