#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "controls/ControlScreen.h"
#include "platform/WindowSystem.h"

class QDialog;
class QObject;
class QPrinter;
class QTimer;
class QWidget;
class TQtFormView;
class TQtWindowHooks;

// A message box as the operator would see it; what an automatic answerer
// (a test, the screenshot run) is shown instead of the box.
struct TQtMessage {
  QString Text;
  QString Caption;
  unsigned Flags = 0;
  std::vector<int> Buttons;  // IDOK ... left to right
  int DefaultButton = IDOK;
};

// A file dialog request: the system's filter string read as Qt's name
// filters, the pair shown first, the proposed name and the folder.
struct TQtFileRequest {
  bool Save = false;
  QString Title;
  QStringList NameFilters;
  int FilterIndex = 1;  // 1 for the first pair
  QString Directory;
  QString FileName;
};

// The window system of a Qt application. Windows are rendered generically
// (TQtFormView) from their control trees; non-modal windows become top-level
// windows, unless the host places them itself (OnPlaceWindow: the counter
// makes them tabs of its main window); modal windows run in a dialog.
// Message boxes speak the operator's language, timers are QTimers on the
// window thread, and SendMessage delivers a THostMessageEvent to the object
// a host registered for the target handle.
//
// After every piece of window code it runs (a timer's callback, an
// operator's action in any window) every open window reads its models
// again, so that a field a handler changed without telling is shown as it
// now is.
class TQtWindowSystem : public TWindowSystem {
 public:
  // Hooks for a window model, or nullptr when the binder does not know it.
  using TBinder = std::function<std::unique_ptr<TQtWindowHooks>(TWindowModel& window)>;
  // A host that takes a non-modal window's view (true) shows it itself.
  using TPlacer = std::function<bool(TWindowModel& window, TQtFormView& view)>;

  // The module's windows (TBaseTemplateFrm) and the common module's dialogs
  // are known from the start, and
  // the controls' own actions (clipboard, saving, printing) reach the
  // desktop through a Qt control screen while this system lives.
  TQtWindowSystem();
  ~TQtWindowSystem() override;

  int MessageBox(const QLString& text, const QLString& caption, unsigned flags) override;
  int ShowWindow(TWindowModel& window, bool modal) override;
  void CloseWindow(TWindowModel& window) override;
  intptr_t SendMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) override;
  // Queued to the GUI thread, then delivered as SendMessage delivers.
  bool PostMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) override;
  void SetMessageHandler(QLHandle target, TMessageHandler handler) override;
  int SetTimer(unsigned intervalMs, std::function<void()> callback) override;
  bool KillTimer(int timerId) override;
  void WindowDestroyed(const TWindowModel& window) override;

  // Binders are asked newest first.
  void AddBinder(TBinder binder);
  TPlacer OnPlaceWindow;
  // A non-modal window's view is about to go (its window closed or was
  // destroyed): a host that placed it takes it out. `window` is only an
  // address by then.
  std::function<void(const TWindowModel* window, TQtFormView& view)> OnCloseView;

  // `receiver` gets the messages sent to `target`; nullptr forgets it.
  void RegisterHostWindow(QLHandle target, QObject* receiver);

  // The view of an open window, or nullptr.
  TQtFormView* ViewOf(const TWindowModel& window) const;
  TQtFormView* ViewOf(QLHandle handle) const;
  // The windows open now, in no particular order.
  std::vector<TWindowModel*> OpenModels() const;
  // Every open window reads its models again.
  void SyncAllViews();

  // Automatic answers instead of boxes and dialogs (tests, runs without an
  // operator): a message box takes the answerer's button (one of its
  // buttons, else its default); a file dialog takes the file name, an
  // empty one cancelling. Unset, the operator is asked.
  std::function<int(const TQtMessage&)> MessageAnswerer;
  std::function<QString(const TQtFileRequest&)> FileAnswerer;

  // A file dialog of the system's kind; the chosen file, or an empty text
  // when the operator cancels.
  QString ChooseFile(const TQtFileRequest& request);
  // An HTML page (help, details) in a window of its own, not modal.
  void ShowHtml(const QString& title, const QString& html);
  // Prints an HTML page to a PDF file; false when it cannot be written.
  static bool PrintHtmlToPdf(const QString& title, const QString& html, const QString& path);
  // Prints an HTML page on `printer` (a printer or a PDF file), landscape,
  // each page with "page x of y" under it; the page's own page breaks hold.
  // False when the printer does not print.
  static bool PrintHtml(const QString& html, QPrinter& printer);
  // Opens a file or folder with the desktop's default handler.
  static bool OpenWithDefaultHandler(const QString& path);

 private:
  struct TOpenWindow {
    TWindowModel* Model = nullptr;
    QPointer<TQtFormView> View;
    QPointer<QDialog> Dialog;  // modal windows only
    bool Modal = false;
  };
  struct TTimerEntry;

  std::unique_ptr<TQtWindowHooks> Bind(TWindowModel& window);
  int ShowFileDialogModel(TWindowModel& window);
  TOpenWindow* Find(const TWindowModel& window);
  void Forget(const TWindowModel& window, bool modelGone);

  std::vector<TBinder> binders_;
  std::map<const TWindowModel*, TOpenWindow> open_;
  // SendMessage may come from any thread.
  std::mutex hostsMutex_;
  std::map<QLHandle, QPointer<QObject>> hosts_;
  std::map<QLHandle, TMessageHandler> handlers_;  // guarded by hostsMutex_ as well
  std::unique_ptr<QObject> timerOwner_;
  std::unique_ptr<TControlScreen> previousScreen_;
  std::map<int, std::shared_ptr<TTimerEntry>> timers_;
  int nextTimer_ = 1;
};

// The current window system when it is a Qt one, else nullptr.
TQtWindowSystem* QtWindowSystem();
