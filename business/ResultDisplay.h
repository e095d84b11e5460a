#pragma once

#include <memory>

#include "core/QLString.h"

// Where the shared business services show an outcome: the result window of a
// batch (a title and a detail text) and error texts. Windows are not
// reached directly, so a window library can put its own result window in
// place (SetResultDisplay) without the services knowing it.
class TResultDisplay {
 public:
  virtual ~TResultDisplay() = default;

  // The result window: `detail` holds lines separated by CR LF.
  virtual void ShowResultFrm(const QLString& title, const QLString& detail) = 0;
  // An error for the operator: a message code with or without parameters,
  // a literal text, or a server error text ("%SERVER%" CR LF code ...).
  virtual void ShowErrorText(const QLString& text) = 0;
};

// Until another is set: the result window is a message box of the current
// window system; an error goes to the host's common module (command 4,
// "INITPARA" with ERRTYP "SERVER" and ERRMSG), and, when there is none, to
// a message box with the error icon captioned with the words of "BLCMN01".
class TWindowSystemResultDisplay : public TResultDisplay {
 public:
  void ShowResultFrm(const QLString& title, const QLString& detail) override;
  void ShowErrorText(const QLString& text) override;
};

// The current display; a TWindowSystemResultDisplay until one is set.
TResultDisplay& ResultDisplay();
// Makes `display` current and returns the one it replaces; nullptr restores
// the default. Called on the window thread, before windows use it.
std::unique_ptr<TResultDisplay> SetResultDisplay(std::unique_ptr<TResultDisplay> display);
