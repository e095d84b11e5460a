#pragma once

#include <memory>

#include "core/Export.h"
#include "core/QLString.h"

// What a control's own pop-up actions need of the screen: the clipboard,
// a file dialog, printing and a short message. Controls never draw; they
// ask the current screen, which a window system puts in place.
//
// The default screen shows messages through the current window system
// (platform/WindowSystem.h), keeps the clipboard text in the process, has
// no file dialog (every save is cancelled) and no printer (nothing is
// printed). A renderer sets a screen that reaches the real ones; tests set
// one that records.
class TControlScreen {
 public:
  virtual ~TControlScreen() = default;

  virtual void SetClipboardText(const QLString& text) = 0;
  virtual QLString ClipboardText() = 0;
  // Asks for a file to save to; false when the operator cancels. `filter`
  // is "Text files (*.txt)|*.txt" style.
  virtual bool ChooseSaveFile(const QLString& filter, const QLString& defaultName, QLString& path) = 0;
  // Prints an HTML page (GBK, its charset declared in the page).
  virtual void PrintHtml(const QLString& title, const QLString& html) = 0;
  // An information (or, with `error`, an error) message to acknowledge.
  virtual void ShowMessage(const QLString& text, bool error) = 0;
};

// The default screen described above.
class TWindowSystemControlScreen : public TControlScreen {
 public:
  void SetClipboardText(const QLString& text) override { clipboard_ = text; }
  QLString ClipboardText() override { return clipboard_; }
  bool ChooseSaveFile(const QLString& filter, const QLString& defaultName, QLString& path) override { return false; }
  void PrintHtml(const QLString& title, const QLString& html) override {}
  void ShowMessage(const QLString& text, bool error) override;

 private:
  QLString clipboard_;
};

TControlScreen& ControlScreen();
// Makes `screen` current and returns the one it replaces (nullptr when the
// default was never made); nullptr restores the default. Window thread only.
KV_EXPORT std::unique_ptr<TControlScreen> SetControlScreen(std::unique_ptr<TControlScreen> screen);
