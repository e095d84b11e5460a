/*
 * Keeps the process's current result display, creating the window-system default the first time it
 * is asked for. That default shows a result in an information box and sends an error to the host's
 * common module.
 */
#include "business/ResultDisplay.h"

#include "comm/CommonModule.h"
#include "comm/ResourceText.h"
#include "core/QLIniPlus.h"
#include "platform/WindowSystem.h"

namespace {

// The common module's error display.
constexpr int kCommonCommandShowError = 4;

std::unique_ptr<TResultDisplay>& Current() {
  static std::unique_ptr<TResultDisplay> display;
  return display;
}

}  // namespace

void TWindowSystemResultDisplay::ShowResultFrm(const QLString& title, const QLString& detail) {
  WindowSystem().MessageBox(detail, title, MB_OK | MB_ICONINFORMATION);
}

void TWindowSystemResultDisplay::ShowErrorText(const QLString& text) {
  QLIniPlus request;
  request.SetValue("INITPARA", "ERRTYP", "SERVER", 0);
  request.SetValue("INITPARA", "ERRMSG", text, 0);
  QLIniPlus reply;
  // A zero return means the common module showed the error; for any other return the error goes to
  // a message box instead.
  if (CallCommon(kCommonCommandShowError, request, reply) == 0) return;
  WindowSystem().MessageBox(GetMessageText(text), GetMessageText("BLCMN01"), MB_OK | MB_ICONERROR);
}

TResultDisplay& ResultDisplay() {
  std::unique_ptr<TResultDisplay>& current = Current();
  if (!current) current = std::make_unique<TWindowSystemResultDisplay>();
  return *current;
}

std::unique_ptr<TResultDisplay> SetResultDisplay(std::unique_ptr<TResultDisplay> display) {
  std::unique_ptr<TResultDisplay> previous = std::move(Current());
  // Passing nullptr leaves no display set, so the next ResultDisplay call builds a fresh default.
  Current() = std::move(display);
  return previous;
}
