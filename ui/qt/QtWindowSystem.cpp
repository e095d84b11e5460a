/*
 * Runs the module's windows, message boxes, file dialogs, timers, cross-thread messages and HTML
 * printing on Qt. ShowWindow asks the binders, newest first, for hooks, wraps them in a
 * TQtFormView and records it in open_, keyed by the model. A modal window runs inside a
 * TModalDialog's exec; a non-modal one is a top-level widget watched by TTopLevelFilter.
 * CloseWindow and WindowDestroyed end a modal run through Finish and leave the cleanup to
 * ShowWindow, while Forget drops non-modal views. Timer callbacks and model code refresh every
 * open view through SyncAllViews, and message targets are looked up under hostsMutex_.
 */
#include "ui/qt/QtWindowSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "fileio/FileDialog.h"
#include "ui/qt/QtCommonDialogs.h"
#include "ui/qt/QtControlScreen.h"
#include "ui/qt/QtFormView.h"
#include "ui/qt/QtHostEvent.h"
#include "ui/qt/QtTemplateHooks.h"
#include "ui/qt/QtText.h"
#include "ui/qt/QtWindowHooks.h"


namespace {

// Texts for the standard dialog-result ids, where '&' marks the mnemonic letter. An unknown id
// shows its number.
QString ButtonText(int id) {
  switch (id) {
    case IDOK: return ByLanguage("OK", "确定", "確定");
    case IDCANCEL: return ByLanguage("Cancel", "取消", "取消");
    case IDABORT: return ByLanguage("&Abort", "中止(&A)", "中止(&A)");
    case IDRETRY: return ByLanguage("&Retry", "重试(&R)", "重試(&R)");
    case IDIGNORE: return ByLanguage("&Ignore", "忽略(&I)", "忽略(&I)");
    case IDYES: return ByLanguage("&Yes", "是(&Y)", "是(&Y)");
    case IDNO: return ByLanguage("&No", "否(&N)", "否(&N)");
  }
  return QString::number(id);
}

// Cancel, Abort and any unknown id take the reject role.
QMessageBox::ButtonRole ButtonRole(int id) {
  switch (id) {
    case IDOK:
    case IDRETRY:
    case IDIGNORE: return QMessageBox::AcceptRole;
    case IDYES: return QMessageBox::YesRole;
    case IDNO: return QMessageBox::NoRole;
    default: return QMessageBox::RejectRole;
  }
}

// Only the icon bits of `flags` are read; no icon bits, or an unknown value, gives no icon.
QMessageBox::Icon BoxIcon(unsigned flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

// A modal window's dialog: closing it by its frame or by Escape asks the
// window, which ends its modal run (through CloseWindow) when it agrees.
class TModalDialog : public QDialog {
 public:
  TModalDialog(TQtWindowHooks& hooks, QWidget* parent) : QDialog(parent), hooks_(hooks) {}
  // Escape and the frame's close button call reject. It only asks the window and never closes the
  // dialog itself.
  void reject() override {
    // Once Finish has run, further close requests are not sent back to the window.
    if (!finishing_) hooks_.CloseRequested();
  }
  void Finish(int result) {
    finishing_ = true;
    // Ends the exec in ShowWindow with `result`.
    done(result);
  }

 private:
  TQtWindowHooks& hooks_;
  bool finishing_ = false;
};

// A non-modal window on its own: its frame's close button asks the window.
class TTopLevelFilter : public QObject {
 public:
  explicit TTopLevelFilter(TQtFormView& view) : QObject(&view), view_(view) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The close is refused at Qt's level and the window decides; if it agrees, it closes through
    // CloseWindow. Once the model is gone, the close proceeds normally.
    if (watched == &view_ && event->type() == QEvent::Close && view_.IsModelAlive()) {
      event->ignore();
      view_.Hooks().CloseRequested();
      // The request may have run model code, so every view is refreshed.
      if (QtWindowSystem() != nullptr) QtWindowSystem()->SyncAllViews();
      return true;
    }
    if (watched == &view_ && event->type() == QEvent::WindowActivate && view_.IsModelAlive())
      view_.Hooks().Activated();
    return false;
  }

 private:
  TQtFormView& view_;
};

// Dialogs and message boxes are owned by whichever window is active, or by none.
QWidget* ActiveOwner() { return QApplication::activeWindow(); }

}  // namespace

struct TQtWindowSystem::TTimerEntry {
  QTimer* Timer = nullptr;
  // Shared, so a running callback survives KillTimer erasing its entry.
  std::shared_ptr<std::function<void()>> Callback;
};

// Gives nullptr when the installed window system is of another kind.
TQtWindowSystem* QtWindowSystem() { return dynamic_cast<TQtWindowSystem*>(&WindowSystem()); }

TQtWindowSystem::TQtWindowSystem() : timerOwner_(std::make_unique<QObject>()) {
  // Bind tries binders newest first, so BindCommonDialog is asked before BindTemplateWindow.
  AddBinder(BindTemplateWindow);
  AddBinder(BindCommonDialog);
  // The previous screen is kept, and the destructor puts it back.
  previousScreen_ = SetControlScreen(std::make_unique<TQtControlScreen>());
}

TQtWindowSystem::~TQtWindowSystem() {
  SetControlScreen(std::move(previousScreen_));
  // Deleting the timers first stops any further timeout from reaching this object while it is torn
  // down.
  for (auto& entry : timers_) delete entry.second->Timer;
  timers_.clear();
  for (auto& entry : open_) {
    if (entry.second.View) {
      entry.second.View->ModelGone();
      delete entry.second.View;
    }
  }
}

void TQtWindowSystem::AddBinder(TBinder binder) { binders_.push_back(std::move(binder)); }

std::unique_ptr<TQtWindowHooks> TQtWindowSystem::Bind(TWindowModel& window) {
  // The last binder added is asked first, and the first non-null hooks end the search.
  for (auto it = binders_.rbegin(); it != binders_.rend(); ++it)
    if (std::unique_ptr<TQtWindowHooks> hooks = (*it)(window)) return hooks;
  return nullptr;
}

TQtWindowSystem::TOpenWindow* TQtWindowSystem::Find(const TWindowModel& window) {
  auto it = open_.find(&window);
  return it == open_.end() ? nullptr : &it->second;
}

TQtFormView* TQtWindowSystem::ViewOf(const TWindowModel& window) const {
  auto it = open_.find(&window);
  // View is a guarded pointer, so a view Qt has already deleted reads as nullptr.
  return it == open_.end() ? nullptr : it->second.View.data();
}

TQtFormView* TQtWindowSystem::ViewOf(QLHandle handle) const {
  // Each open model is converted to a handle and compared, in a linear search over open_.
  for (const auto& entry : open_)
    if (static_cast<QLHandle>(entry.second.Model) == handle) return entry.second.View.data();
  return nullptr;
}

std::vector<TWindowModel*> TQtWindowSystem::OpenModels() const {
  std::vector<TWindowModel*> models;
  for (const auto& entry : open_) models.push_back(entry.second.Model);
  return models;
}

void TQtWindowSystem::SyncAllViews() {
  // Pointers are collected first because a sync may run code that opens or closes windows and so
  // changes open_. A view deleted meanwhile is skipped.
  std::vector<QPointer<TQtFormView>> views;
  for (const auto& entry : open_) views.push_back(entry.second.View);
  for (const QPointer<TQtFormView>& view : views)
    if (view) view->SyncFromModels();
}

int TQtWindowSystem::MessageBox(const QLString& text, const QLString& caption, unsigned flags) {
  TQtMessage message;
  message.Text = ToQt(text);
  message.Caption = ToQt(caption);
  message.Flags = flags;
  message.Buttons = MessageBoxButtons(flags);
  message.DefaultButton = MessageBoxDefaultAnswer(flags);
  // MessageAnswerer replaces the box. An answer that is not one of the box's buttons becomes the
  // default button.
  if (MessageAnswerer) {
    int answer = MessageAnswerer(message);
    for (int button : message.Buttons)
      if (button == answer) return answer;
    return message.DefaultButton;
  }

  QMessageBox box(BoxIcon(flags), message.Caption, message.Text, QMessageBox::NoButton, ActiveOwner());
  std::map<QAbstractButton*, int> ids;
  for (int id : message.Buttons) {
    QPushButton* button = box.addButton(ButtonText(id), ButtonRole(id));
    ids[button] = id;
    if (id == message.DefaultButton) box.setDefaultButton(button);
    // Escape presses Cancel, or the only button when there is just one.
    if (id == IDCANCEL || message.Buttons.size() == 1) box.setEscapeButton(button);
  }
  box.exec();
  auto it = ids.find(box.clickedButton());
  // A box closed without a click answers with its only button or, when there are several, with
  // IDCANCEL. An OK-only box closed by its frame answers IDOK.
  return it != ids.end() ? it->second : (message.Buttons.size() == 1 ? message.Buttons.front() : IDCANCEL);
}

int TQtWindowSystem::ShowWindow(TWindowModel& window, bool modal) {
  // A window that is already open is only brought to the front. This call returns 0 even for a
  // modal window, whose first run is still going.
  if (TOpenWindow* open = Find(window)) {
    if (open->View) {
      QWidget* top = open->View->window();
      top->show();
      top->raise();
      top->activateWindow();
    }
    return 0;
  }
  std::unique_ptr<TQtWindowHooks> hooks = Bind(window);
  // When no binder knows the model, a modal one may still be a file or folder dialog; a non-modal
  // one is not shown.
  if (hooks == nullptr) return modal ? ShowFileDialogModel(window) : 0;

  const int width = hooks->Width();
  const int height = hooks->Height();
  const bool borderless = hooks->Borderless();
  // The raw pointer stays valid after the move, since the view now holds the hooks.
  TQtWindowHooks* rawHooks = hooks.get();
  auto* view = new TQtFormView(std::move(hooks));
  // Code the view runs in the model may change any window, so all views are refreshed.
  view->OnModelCodeRan = [this] { SyncAllViews(); };
  // Recorded before the window shows, so a CloseWindow from a first handler finds it.
  TOpenWindow& open = open_[&window];
  open.Model = &window;
  open.View = view;
  open.Modal = modal;
  view->setWindowTitle(ToQt(window.Caption()));

  if (!modal) {
    // When OnPlaceWindow takes the view, showing it is left to that handler, and the record stays
    // in open_.
    if (OnPlaceWindow && OnPlaceWindow(window, *view)) return 0;
    view->setWindowFlags(borderless ? Qt::Window | Qt::FramelessWindowHint : Qt::Window);
    view->installEventFilter(new TTopLevelFilter(*view));
    if (width > 0 && height > 0) view->resize(width, height);
    view->show();
    view->FocusActiveControl();
    return 0;
  }

  // The dialog lives on this stack frame. open.Dialog is a guarded pointer that reads as null once
  // the dialog is gone.
  TModalDialog dialog(*rawHooks, ActiveOwner());
  dialog.setWindowTitle(ToQt(window.Caption()));
  if (borderless) dialog.setWindowFlags(dialog.windowFlags() | Qt::FramelessWindowHint);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  if (width > 0 && height > 0) dialog.resize(width, height);
  open.Dialog = &dialog;
  // The window may have ended its run before the dialog ever showed (a
  // handler that closes at once).
  int result = dialog.exec();
  // The record is looked up again, because code run during exec may have changed open_.
  if (TOpenWindow* still = Find(window)) {
    if (still->View) {
      still->View->setParent(nullptr);
      delete still->View;
    }
    open_.erase(&window);
  }
  // The frame, Escape and Finish(IDCANCEL) all answer IDCANCEL; any other result is the window's
  // own.
  return result == QDialog::Rejected ? IDCANCEL : result;
}

void TQtWindowSystem::CloseWindow(TWindowModel& window) {
  TOpenWindow* open = Find(window);
  if (open == nullptr) return;
  if (open->Modal) {
    if (open->Dialog) static_cast<TModalDialog*>(open->Dialog.data())->Finish(IDCANCEL);
    return;  // ShowWindow forgets it once the dialog's run has ended
  }
  Forget(window, false);
}

void TQtWindowSystem::WindowDestroyed(const TWindowModel& window) {
  TOpenWindow* open = Find(window);
  if (open == nullptr) return;
  // The view learns the model is gone before the dialog or the record is dealt with.
  if (open->View) open->View->ModelGone();
  if (open->Modal) {
    if (open->Dialog) static_cast<TModalDialog*>(open->Dialog.data())->Finish(IDCANCEL);
    return;
  }
  Forget(window, true);
}

void TQtWindowSystem::Forget(const TWindowModel& window, bool modelGone) {
  auto it = open_.find(&window);
  if (it == open_.end()) return;
  // The record is erased before the view is touched, so a call from OnCloseView finds the window
  // already closed.
  QPointer<TQtFormView> view = it->second.View;
  TWindowModel* model = it->second.Model;
  open_.erase(it);
  if (!view) return;
  // ModelGone when the model no longer exists, Detach when it lives on without this view.
  if (modelGone)
    view->ModelGone();
  else
    view->Detach();
  if (OnCloseView) OnCloseView(model, *view);
  view->hide();
  // The close usually runs inside one of the view's own handlers.
  view->deleteLater();
}

intptr_t TQtWindowSystem::SendMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) {
  bool handled = false;
  {
    std::lock_guard<std::mutex> lock(hostsMutex_);
    // A handler takes precedence over a host window registered for the same target.
    handled = handlers_.count(target) != 0;
  }
  if (handled) {
    // Looked up again on the GUI thread: a target forgotten meanwhile
    // answers 0 and its handler is not called.
    auto deliver = [this, target, message, wParam, lParam]() -> intptr_t {
      TMessageHandler handler;
      {
        std::lock_guard<std::mutex> lock(hostsMutex_);
        auto it = handlers_.find(target);
        if (it != handlers_.end()) handler = it->second;
      }
      return handler ? handler(message, wParam, lParam) : 0;
    };
    // Handlers run on timerOwner_'s thread. A call from another thread blocks until that thread
    // has answered.
    if (QThread::currentThread() == timerOwner_->thread()) return deliver();
    intptr_t result = 0;
    // `result` is filled before invokeMethod returns, because a blocking queued call waits for the
    // lambda.
    QMetaObject::invokeMethod(timerOwner_.get(), [&] { result = deliver(); }, Qt::BlockingQueuedConnection);
    return result;
  }
  QPointer<QObject> found;
  {
    std::lock_guard<std::mutex> lock(hostsMutex_);
    auto it = hosts_.find(target);
    if (it != hosts_.end()) found = it->second;
  }
  // When no receiver is registered, or it has been destroyed, the answer is 0.
  if (!found) return 0;
  QObject* receiver = found.data();
  // On the receiver's own thread the event is sent directly and answered at once; otherwise it is
  // queued there and waited for.
  if (QThread::currentThread() == receiver->thread()) {
    THostMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result;
  }
  intptr_t result = 0;
  QMetaObject::invokeMethod(
      receiver,
      [receiver, message, wParam, lParam, &result] {
        THostMessageEvent event(message, wParam, lParam);
        QCoreApplication::sendEvent(receiver, &event);
        result = event.Result;
      },
      Qt::BlockingQueuedConnection);
  return result;
}

bool TQtWindowSystem::PostMessage(QLHandle target, unsigned message, uintptr_t wParam, intptr_t lParam) {
  {
    std::lock_guard<std::mutex> lock(hostsMutex_);
    // Returns false when nothing is registered for the target now. A target removed before
    // delivery is looked up again by SendMessage and answers 0.
    if (handlers_.count(target) == 0 && hosts_.count(target) == 0) return false;
  }
  // Queued on the object that lives as long as this system, so that nothing
  // is delivered once the system is gone.
  QMetaObject::invokeMethod(
      timerOwner_.get(), [this, target, message, wParam, lParam] { SendMessage(target, message, wParam, lParam); },
      Qt::QueuedConnection);
  return true;
}

void TQtWindowSystem::SetMessageHandler(QLHandle target, TMessageHandler handler) {
  std::lock_guard<std::mutex> lock(hostsMutex_);
  // An empty handler unregisters the target.
  if (handler)
    handlers_[target] = std::move(handler);
  else
    handlers_.erase(target);
}

void TQtWindowSystem::RegisterHostWindow(QLHandle target, QObject* receiver) {
  std::lock_guard<std::mutex> lock(hostsMutex_);
  // A null receiver unregisters the target.
  if (receiver == nullptr)
    hosts_.erase(target);
  else
    hosts_[target] = receiver;
}

int TQtWindowSystem::SetTimer(unsigned intervalMs, std::function<void()> callback) {
  auto entry = std::make_shared<TTimerEntry>();
  entry->Timer = new QTimer(timerOwner_.get());
  // Intervals below 10 ms, including 0, are raised to 10.
  entry->Timer->setInterval(int(std::max(intervalMs, 10u)));
  entry->Callback = std::make_shared<std::function<void()>>(std::move(callback));
  // Each call takes the next id from nextTimer_.
  const int id = nextTimer_++;
  std::weak_ptr<TTimerEntry> weak = entry;
  // The timer is the connection's context, so the connection ends with the timer. The weak pointer
  // makes a timeout after KillTimer find no entry.
  QObject::connect(entry->Timer, &QTimer::timeout, entry->Timer, [this, weak] {
    std::shared_ptr<TTimerEntry> alive = weak.lock();
    if (!alive) return;
    // The callback stays alive while it runs, even if it kills its timer.
    std::shared_ptr<std::function<void()>> callback = alive->Callback;
    (*callback)();
    // A callback may change models, so every view is refreshed after it.
    SyncAllViews();
  });
  timers_[id] = entry;
  entry->Timer->start();
  return id;
}

bool TQtWindowSystem::KillTimer(int timerId) {
  auto it = timers_.find(timerId);
  if (it == timers_.end()) return false;
  it->second->Timer->stop();
  // deleteLater, because KillTimer may run inside this timer's own timeout.
  it->second->Timer->deleteLater();
  timers_.erase(it);
  return true;
}

QString TQtWindowSystem::ChooseFile(const TQtFileRequest& request) {
  // FileAnswerer replaces the dialog entirely, including the filters.
  if (FileAnswerer) return FileAnswerer(request);
  QFileDialog dialog(ActiveOwner(), request.Title, request.Directory);
  dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The module asks before it overwrites a file (in the operator's words).
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!request.NameFilters.isEmpty()) {
    // Opening, the first filter shows every kind of file the window takes;
    // the window's own choice of filter still comes first when it made one.
    const QStringList filters = request.Save ? request.NameFilters : WithAllAcceptedFirst(request.NameFilters);
    dialog.setNameFilters(filters);
    // FilterIndex is 1-based. Index 0 selects the dialog's first filter, which is the combined one
    // when opening. Other indexes read request.NameFilters, the list without the combined line, so
    // FilterIndex 2 selects NameFilters[1], the pair the window asked for.
    int index = request.FilterIndex - 1;
    if (index >= 1 && index < request.NameFilters.size()) dialog.selectNameFilter(request.NameFilters[index]);
    else if (index == 0) dialog.selectNameFilter(filters.first());
  }
  if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
  // Cancelling, or choosing nothing, gives an empty string, which callers treat as a cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

int TQtWindowSystem::ShowFileDialogModel(TWindowModel& window) {
  if (auto* files = dynamic_cast<TFileDialog*>(&window)) {
    TQtFileRequest request;
    request.Save = files->IsSave();
    request.Title = ToQt(files->Title);
    // The filter is converted to UTF-16 before it is split into pairs.
    request.NameFilters = QtNameFilters(ToQt(files->Filter));
    request.FilterIndex = files->FilterIndex;
    request.Directory = ToQt(files->InitialDir);
    request.FileName = ToQt(files->FileName);
    QString chosen = ChooseFile(request);
    QLString path;
    // A chosen path that does not fit the code page cannot be stored in the model, so it counts as
    // a cancel.
    if (chosen.isEmpty() || !FromQt(chosen, path)) return IDCANCEL;
    files->FileName = path;
    // The pair whose pattern the chosen name matches, as a Windows dialog
    // reports the filter in use.
    for (int i = 0; i < request.NameFilters.size(); ++i) {
      // Matches the file name only, ignoring case, and skips '*' so a specific filter wins. For
      // "/d/a.XLS" with "Text (*.txt)" and "Excel (*.xls)", FilterIndex becomes 2. If nothing
      // matches, it keeps its old value.
      QString patterns = request.NameFilters[i].section(QLatin1Char('('), -1).chopped(1);
      for (const QString& glob : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (glob != QLatin1String("*") &&
            QRegularExpression::fromWildcard(glob, Qt::CaseInsensitive).match(chosen.section(QLatin1Char('/'), -1)).hasMatch()) {
          files->FilterIndex = i + 1;
          return IDOK;
        }
      }
    }
    return IDOK;
  }
  if (auto* folder = dynamic_cast<TDirectoryDialog*>(&window)) {
    // The same answerer serves folder choices, with an open request and no filters.
    QString chosen = FileAnswerer ? FileAnswerer(TQtFileRequest{false, ToQt(folder->Title), {}, 1, ToQt(folder->Directory), {}})
                                  : QFileDialog::getExistingDirectory(ActiveOwner(), ToQt(folder->Title), ToQt(folder->Directory));
    QLString path;
    if (chosen.isEmpty() || !FromQt(chosen, path)) return IDCANCEL;
    folder->Directory = path;
    return IDOK;
  }
  // A window nobody can draw cannot be answered by the operator.
  return IDCANCEL;
}

void TQtWindowSystem::ShowHtml(const QString& title, const QString& html) {
  // The browser has no parent and deletes itself when closed.
  auto* browser = new QTextBrowser;
  browser->setAttribute(Qt::WA_DeleteOnClose);
  browser->setWindowTitle(title);
  browser->setOpenExternalLinks(true);
  browser->setHtml(html);
  browser->resize(720, 540);
  browser->show();
}

bool TQtWindowSystem::PrintHtml(const QString& html, QPrinter& printer) {
  printer.setPageOrientation(QPageLayout::Landscape);
  QTextDocument document;
  document.setHtml(html);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // The page's body, with room for the page number under it.
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  // Resolution is in dots per inch, so the footer is 0.3 inch high.
  const double footer = printer.resolution() * 0.3;
  document.documentLayout()->setPaintDevice(&printer);
  // The document is laid out in printer pixels on pages the height of the body, so pageCount
  // matches the pages drawn.
  document.setPageSize(QSizeF(page.width(), page.height() - footer));
  const int pages = document.pageCount();
  for (int n = 0; n < pages; ++n) {
    if (n > 0) printer.newPage();
    painter.save();
    // Page n shows the n-th slice of the document, shifted up by the slice's top and clipped to
    // it. With a body 1000 px high, page 3 draws y 2000–3000.
    const QRectF body(0, n * (page.height() - footer), page.width(), page.height() - footer);
    painter.translate(0, -body.top());
    document.drawContents(&painter, body);
    painter.restore();
    const QString number = ByLanguage("Page %1 of %2", "第 %1 页 共 %2 页", "第 %1 頁 共 %2 頁").arg(n + 1).arg(pages);
    // Drawn after restore, in page coordinates, below the body.
    painter.drawText(QRectF(0, page.height() - footer, page.width(), footer), Qt::AlignCenter, number);
  }
  return painter.end();
}

bool TQtWindowSystem::PrintHtmlToPdf(const QString& title, const QString& html, const QString& path) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setDocName(title);
  if (!PrintHtml(html, printer)) return false;
  QFile written(path);
  // Success also needs the file on disk; a missing or empty file counts as failure.
  return written.exists() && written.size() > 0;
}

bool TQtWindowSystem::OpenWithDefaultHandler(const QString& path) {
  // The path becomes a file URL, and the desktop chooses the program that opens it.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
