/*
 * Holds the one current control screen in a function-local static, creating the window-system
 * default on first use and swapping it out on request.
 */
#include "controls/ControlScreen.h"

#include "platform/WindowSystem.h"

namespace {

std::unique_ptr<TControlScreen>& Current() {
  static std::unique_ptr<TControlScreen> screen;
  return screen;
}

}  // namespace

void TWindowSystemControlScreen::ShowMessage(const QLString& text, bool error) {
  WindowSystem().MessageBox(text, QLString(), MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

TControlScreen& ControlScreen() {
  // After SetControlScreen(nullptr), the next call makes a fresh default.
  if (!Current()) Current() = std::make_unique<TWindowSystemControlScreen>();
  return *Current();
}

std::unique_ptr<TControlScreen> SetControlScreen(std::unique_ptr<TControlScreen> screen) {
  std::unique_ptr<TControlScreen> previous = std::move(Current());
  Current() = std::move(screen);
  return previous;
}
