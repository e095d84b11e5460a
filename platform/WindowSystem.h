#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/QLString.h"
#include "platform/WindowModel.h"

// A window handle as the host and the module pass it around: the host's
// main window, found by key lookup, is the usual target of SendMessage.
using QLHandle = void*;

// Message box flags: one button set, optionally an icon and a default
// button, combined with "|". The values are those of the Windows API, which
// hosts and stored scripts may use as numbers.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;

// Message box answers and modal results (the modal results of a form use the
// same numbers: mrOk = IDOK ...). 0 means no answer: a window shown
// non-modally, or a modal one closed without a result.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The buttons of a message box of `flags`, left to right (an unknown button
// set shows OK alone), and the default one: the first unless MB_DEFBUTTON2
// or MB_DEFBUTTON3 names another that the box has.
std::vector<int> MessageBoxButtons(unsigned flags);
int MessageBoxDefaultAnswer(unsigned flags);

// Everything a window asks of the operator or the screen. One instance is
// current for the process (WindowSystem()); all calls come from the window
// thread, except SendMessage, which any thread may use.
class TWindowSystem {
 public:
  virtual ~TWindowSystem() = default;

  // Shows a message box and returns the button chosen (IDOK ...).
  virtual int MessageBox(const QLString& text, const QLString& caption, unsigned flags) = 0;

  // Shows a window. A modal show returns once the window is closed, with its
  // modal result; a non-modal one returns 0 at once and the window stays
  // until CloseWindow.
  virtual int ShowWindow(TWindowModel& window, bool modal) = 0;
  virtual void CloseWindow(TWindowModel& window) = 0;

  // Sends a message to a window outside the module (the host's main window)
  // or to a target with a message handler, and returns its answer once it
  // has handled it. A handler runs on the window thread: a send from another
  // thread waits for it there. A target nobody receives answers 0.
  virtual intptr_t SendMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) = 0;

  // Posts a message: it is delivered later on the window thread, to the
  // receiver SendMessage would use, and its answer is dropped. Any thread
  // may post. False (and nothing queued) when nobody receives `target` now;
  // a target that goes before its delivery drops the message.
  virtual bool PostMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) = 0;

  // Makes `handler` the receiver of what is sent or posted to `target`, a
  // handle the caller owns (the address of an object of its own); an empty
  // handler forgets the target, after which its messages are ignored.
  using TMessageHandler = std::function<intptr_t(unsigned message, uintptr_t wParam, intptr_t lParam)>;
  virtual void SetMessageHandler(QLHandle target, TMessageHandler handler) = 0;

  // Calls `callback` every `intervalMs` on the window thread until the timer
  // is killed; returns the timer's id, never 0. Intervals below 10 ms count
  // as 10 ms.
  virtual int SetTimer(unsigned intervalMs, std::function<void()> callback) = 0;
  // False when no such timer runs.
  virtual bool KillTimer(int timerId) = 0;

  // A model is being destroyed: forget it without touching it.
  virtual void WindowDestroyed(const TWindowModel& window) {}
};

// The current window system; a headless one until a host sets another.
TWindowSystem& WindowSystem();
// Makes `system` current and returns the one it replaces (nullptr when none
// was made yet); nullptr restores a fresh headless one on next use. Set it
// before any window opens: references from WindowSystem() to the old one
// stay valid only as long as the returned object lives.
std::unique_ptr<TWindowSystem> SetWindowSystem(std::unique_ptr<TWindowSystem> system);
