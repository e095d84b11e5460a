#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <set>

#include "core/QLString.h"

class QLabel;
class QTabWidget;
class TQtFormView;
class TQtWindowSystem;
class TWindowModel;

// The counter's main window: the module's menu (from its GetConfig text)
// in the menu bar, followed by a Help menu, the module's windows as tabs, and a status bar whose
// first panel shows what the module asks the host to show (1328).
//
// It is the host's main window for the module: the messages the module
// sends to "MainForm.Handle" arrive as THostMessageEvent. 1332 captions the
// window's tab; 1328 goes to the status bar; 1335 asks OnLoadLibrary to
// load a service library. A window embedded by the new client version
// (a borderless one) fills its tab; any other stands framed inside its tab.
// Either scrolls inside its tab when the tab is smaller than the window.
class TQtCounterWindow : public QMainWindow {
 public:
  // `windows` must outlive the main window; it places the module's
  // non-modal windows here from now on.
  TQtCounterWindow(TQtWindowSystem& windows, const QLString& menuText,
                   std::function<void(const QLString& command)> callFunc, QWidget* parent = nullptr);
  ~TQtCounterWindow() override;

  QTabWidget* Tabs() const { return tabs_; }
  // The text of the status bar's host panel and of its session panel.
  QString HostText() const;
  void SetSessionText(const QString& text);
  // The tab holding a module window's view, or -1.
  int TabOf(const TQtFormView* view) const;
  // The view of the window placed last (nullptr once it is gone), and
  // whether a window has told its caption (1332: it is initialised).
  TQtFormView* LastPlaced() const { return lastPlaced_.data(); }
  bool Captioned(const void* handle) const { return captioned_.count(handle) != 0; }

  // The help page of the Help menu (an HTML page in the operator's
  // language) and its title.
  static QString HelpPage();
  static QString HelpTitle();

  // 1335: a library name; answers whether it is now registered.
  std::function<bool(const QLString& name)> OnLoadLibrary;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool Place(TWindowModel& window, TQtFormView& view);
  void Remove(TQtFormView& view);

  TQtWindowSystem& windows_;
  std::function<void(const QLString&)> callFunc_;
  QTabWidget* tabs_ = nullptr;
  QLabel* hostText_ = nullptr;
  QLabel* session_ = nullptr;
  // A tab's page for each view; the page is the view itself or its frame.
  std::map<const TQtFormView*, QPointer<QWidget>> pages_;
  QPointer<TQtFormView> lastPlaced_;
  std::set<const void*> captioned_;
};
