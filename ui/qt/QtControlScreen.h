#pragma once

#include "controls/ControlScreen.h"

// What the controls' own pop-up actions need, on Qt: the desktop clipboard,
// the Qt window system's file dialog (with the system's filter strings),
// printing as a PDF file the operator names, and message boxes.
class TQtControlScreen : public TControlScreen {
 public:
  void SetClipboardText(const QLString& text) override;
  QLString ClipboardText() override;
  bool ChooseSaveFile(const QLString& filter, const QLString& defaultName, QLString& path) override;
  // Asks where to write the PDF (a name from the title in the home folder
  // proposed), writes it, and says where it went or that it failed.
  void PrintHtml(const QLString& title, const QLString& html) override;
  void ShowMessage(const QLString& text, bool error) override;
};
