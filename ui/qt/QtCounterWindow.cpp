/*
 * Builds the counter's main window and routes the module's windows and host messages through it.
 * The constructor fills the menu bar from the parsed menu text and adds a Help menu. It makes a
 * tab widget the central widget and hands Place and Remove to the window system as OnPlaceWindow
 * and OnCloseView, so each module window arrives as a new tab and leaves through Remove. pages_
 * maps each view to its tab page; the tab signals and closeEvent look views up there to pass close
 * requests and activation to the view's hooks. Host messages arrive in event as THostMessageEvent
 * and set a tab caption or the status text, or load a library.
 */
#include "ui/qt/QtCounterWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "session/HostWindow.h"
#include "ui/qt/QtFormView.h"
#include "ui/qt/QtHostEvent.h"
#include "ui/qt/QtMenu.h"
#include "ui/qt/QtText.h"
#include "ui/qt/QtWindowSystem.h"

namespace {

// A zero LParam gives an empty string; any other value is read as a pointer to char text carried
// by the message.
QLString TextParameter(intptr_t lParam) {
  return lParam == 0 ? QLString() : QLString(reinterpret_cast<const char*>(lParam));
}

// A framed window inside its tab; closing the frame asks the window.
class TFramedWindow : public QMdiSubWindow {
 public:
  explicit TFramedWindow(TQtFormView& view) : view_(view) {}

 protected:
  // Qt never closes the frame itself: the close is ignored and passed on as a close request, and
  // the tab leaves only when the window system calls OnCloseView. A view whose model is gone
  // ignores the request entirely.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (view_.IsModelAlive()) view_.Hooks().CloseRequested();
  }

 private:
  TQtFormView& view_;
};

}  // namespace

QString TQtCounterWindow::HelpTitle() { return ByLanguage("Keys and lists", "操作说明", "操作說明"); }

// English, and any language value the switch does not return for, falls through to the English
// page after the switch.
QString TQtCounterWindow::HelpPage() {
  switch (OperatorLanguage()) {
    case TQtLanguage::Simplified:
      return QStringLiteral(
          "<h2>操作说明</h2>"
          "<p>支付结算菜单的每一项打开一个业务窗口，窗口在主窗口中以标签页显示。</p>"
          "<ul><li><b>Tab</b>：移到下一个输入项；离开输入项时检查其内容，不正确时提示原因并停留在该项。</li>"
          "<li><b>Alt+字母</b>：按钮标题方括号中的字母，如 查询[Q] 为 Alt+Q。</li>"
          "<li>金额项只接受数字和小数点，旁边显示大写金额。</li>"
          "<li>列表中单击右键：复制、全部勾选（Ctrl-E）、取消勾选（Ctrl-U）、打印为 PDF、保存到文件、调整列。"
          "列表下方显示笔数和按币种的合计。</li></ul>");
    case TQtLanguage::Traditional:
      return QStringLiteral(
          "<h2>操作說明</h2>"
          "<p>支付結算選單的每一項打開一個業務視窗，視窗在主視窗中以分頁顯示。</p>"
          "<ul><li><b>Tab</b>：移到下一個輸入項；離開輸入項時檢查其內容，不正確時提示原因並停留在該項。</li>"
          "<li><b>Alt+字母</b>：按鈕標題方括號中的字母，如 查詢[Q] 為 Alt+Q。</li>"
          "<li>金額項只接受數字和小數點，旁邊顯示大寫金額。</li>"
          "<li>清單中按右鍵：複製、全部勾選（Ctrl-E）、取消勾選（Ctrl-U）、列印為 PDF、儲存到檔案、調整欄。"
          "清單下方顯示筆數和按幣別的合計。</li></ul>");
    case TQtLanguage::English:
      break;
  }
  return QStringLiteral(
      "<h2>Keys and lists</h2>"
      "<p>Each entry of the payment menu opens a business window as a tab of the main window.</p>"
      "<ul><li><b>Tab</b> moves to the next field; leaving a field checks it, and a wrong value says why and "
      "keeps the field.</li>"
      "<li><b>Alt+letter</b>: the letter in square brackets of a button, Alt+Q for Query[Q].</li>"
      "<li>Amount fields take digits and one point and show the amount in words beside them.</li>"
      "<li>Right-click a list to copy rows, check all (Ctrl-E), uncheck all (Ctrl-U), print as PDF, save to a "
      "file or adjust its columns. Under the list: the number of rows and the totals per currency.</li></ul>");
}

TQtCounterWindow::TQtCounterWindow(TQtWindowSystem& windows, const QLString& menuText,
                                   std::function<void(const QLString& command)> callFunc, QWidget* parent)
    : QMainWindow(parent), windows_(windows), callFunc_(std::move(callFunc)) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(ByLanguage("Treasury counter", "资金柜台", "資金櫃檯"));
  // The lambda reads callFunc_ when a command fires, so an empty callFunc leaves the menu entries
  // with no effect.
  AddMenus(*menuBar(), ParseMenuText(menuText), [this](const QLString& command) {
    if (callFunc_) callFunc_(command);
  });

  QMenu* help = menuBar()->addMenu(ByLanguage("&Help", "帮助(&H)", "說明(&H)"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  QAction* keys = help->addAction(ByLanguage("&Keys and lists", "操作说明(&K)", "操作說明(&K)"));
  keys->setObjectName(QStringLiteral("actHelpKeys"));
  // The page and title are built when the action fires, so they follow the operator's language at
  // that moment.
  connect(keys, &QAction::triggered, this, [this] { windows_.ShowHtml(HelpTitle(), HelpPage()); });

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("tabWindows"));
  tabs_->setTabsClosable(true);
  tabs_->setDocumentMode(true);
  setCentralWidget(tabs_);
  // A tab's close button does not remove the tab by itself. The view owning that page is found by
  // scanning pages_ and asked to close, then SyncAllViews runs; the tab goes only when the window
  // system reports the window closed through OnCloseView and Remove.
  connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int index) {
    for (const auto& entry : pages_) {
      if (entry.second == tabs_->widget(index)) {
        auto* view = const_cast<TQtFormView*>(entry.first);
        if (view->IsModelAlive()) view->Hooks().CloseRequested();
        windows_.SyncAllViews();
        return;
      }
    }
  });

  // The tab that comes to the front holds the window the operator now
  // works in: it is activated as a window of its own would be.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    // widget(index) gives null when the last tab is removed (index -1), and pages_ can hold null
    // QPointers for deleted pages; the null check keeps the two from matching.
    QWidget* page = tabs_->widget(index);
    for (const auto& entry : pages_) {
      if (page != nullptr && entry.second == page) {
        auto* view = const_cast<TQtFormView*>(entry.first);
        if (view->IsModelAlive()) view->Hooks().Activated();
        return;
      }
    }
  });

  // The host panel stretches (factor 1) over the status bar; the session label, as a permanent
  // widget, stays at the right edge.
  hostText_ = new QLabel(this);
  hostText_->setObjectName(QStringLiteral("lblHostText"));
  statusBar()->addWidget(hostText_, 1);
  session_ = new QLabel(this);
  session_->setObjectName(QStringLiteral("lblSession"));
  statusBar()->addPermanentWidget(session_);

  // The destructor clears both callbacks, so the window system is not left calling into a
  // destroyed main window.
  windows_.OnPlaceWindow = [this](TWindowModel& window, TQtFormView& view) { return Place(window, view); };
  windows_.OnCloseView = [this](const TWindowModel* window, TQtFormView& view) {
    captioned_.erase(window);
    Remove(view);
  };
  windows_.RegisterHostWindow(this, this);
}

TQtCounterWindow::~TQtCounterWindow() {
  windows_.OnPlaceWindow = nullptr;
  windows_.OnCloseView = nullptr;
  windows_.RegisterHostWindow(this, nullptr);
}

QString TQtCounterWindow::HostText() const { return hostText_->text(); }

void TQtCounterWindow::SetSessionText(const QString& text) { session_->setText(text); }

// Gives -1 for a view never placed, and for one whose page Qt has since deleted, since the
// QPointer then reads null.
int TQtCounterWindow::TabOf(const TQtFormView* view) const {
  auto it = pages_.find(view);
  return it == pages_.end() || !it->second ? -1 : tabs_->indexOf(it->second);
}

// Wraps the view in a page, adds it as a new tab, makes that tab current and returns true in every
// case.
bool TQtCounterWindow::Place(TWindowModel& window, TQtFormView& view) {
  QWidget* page = nullptr;
  // A window larger than the screen scrolls inside its tab: the tab never
  // grows past the main window, so the menu, the tabs and the status bar
  // stay on the screen and no field is squeezed under its neighbour.
  if (view.Hooks().Borderless()) {
    // Embedded: the window fills the tab, and scrolls when the tab is
    // smaller than the window can be laid out in.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("windowScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(&view);
    page = scroll;
  } else {
    auto* area = new QMdiArea;
    area->setObjectName(QStringLiteral("windowArea"));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* frame = new TFramedWindow(view);
    frame->setWidget(&view);
    // The frame must survive a refused close; it is deleted with its area in Remove.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->setWindowTitle(ToQt(window.Caption()));
    area->addSubWindow(frame);
    // The window's design size is used only when both width and height are positive; otherwise the
    // MDI area's default frame size stays.
    if (view.Hooks().Width() > 0 && view.Hooks().Height() > 0)
      frame->resize(view.Hooks().Width(), view.Hooks().Height());
    frame->show();
    page = area;
  }
  lastPlaced_ = &view;
  // Until the window tells its caption (1332) the tab shows its title.
  // The first tab becomes current as it is added, before it is known here.
  int index = tabs_->addTab(page, ToQt(window.Caption()));
  pages_[&view] = page;
  // For later tabs, setCurrentIndex fires currentChanged after pages_ has the page, and that
  // handler sends Activated.
  if (tabs_->currentIndex() == index)
    view.Hooks().Activated();
  else
    tabs_->setCurrentIndex(index);
  view.FocusActiveControl();
  return true;
}

// Unknown views are ignored, so a second Remove for the same view does nothing.
void TQtCounterWindow::Remove(TQtFormView& view) {
  auto it = pages_.find(&view);
  if (it == pages_.end()) return;
  // The page is copied out before its entry is erased; a null QPointer means Qt already deleted
  // it, leaving nothing to take down.
  QPointer<QWidget> page = it->second;
  pages_.erase(it);
  if (!page) return;
  int index = tabs_->indexOf(page);
  if (index >= 0) tabs_->removeTab(index);
  if (page != &view) {
    // The view goes with the window system's deleteLater; its frame and
    // area (or scroll area) go now, without it.
    if (auto* scroll = qobject_cast<QScrollArea*>(page.data())) scroll->takeWidget();
    // Taking the view out of its frame or scroll area keeps deleteLater on the page from deleting
    // the view along with it.
    view.setParent(nullptr);
    page->deleteLater();
  }
}

// Only THostMessageEvent is handled here, and every such message is accepted, known or not.
bool TQtCounterWindow::event(QEvent* event) {
  if (event->type() != THostMessageEvent::EventType()) return QMainWindow::event(event);
  auto* message = static_cast<THostMessageEvent*>(event);
  switch (message->Message) {
    case kMsgFormCaption:
      // The handle is remembered even when no view is known for it yet, so Captioned answers for
      // windows captioned before they are placed.
      captioned_.insert(reinterpret_cast<const void*>(message->WParam));
      if (TQtFormView* view = windows_.ViewOf(reinterpret_cast<QLHandle>(message->WParam))) {
        int index = TabOf(view);
        QString caption = ToQt(TextParameter(message->LParam));
        if (index >= 0) tabs_->setTabText(index, caption);
        // A framed view's parent is its TFramedWindow, whose title follows; for a borderless view
        // the cast gives null.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget())) frame->setWindowTitle(caption);
      }
      break;
    case kMsgHostText:
      hostText_->setText(ToQt(TextParameter(message->LParam)));
      break;
    case kMsgLoadLibrary:
      // Result is 1 only when OnLoadLibrary is set and returns true; unset, it answers 0.
      message->Result = OnLoadLibrary && OnLoadLibrary(TextParameter(message->LParam)) ? 1 : 0;
      break;
    default:
      break;
  }
  return true;
}

void TQtCounterWindow::closeEvent(QCloseEvent* event) {
  // Every module window is asked to close first, as the operator would.
  std::vector<TQtFormView*> views;
  // Views are copied out first, because CloseRequested can reach OnCloseView and Remove, which
  // erase from pages_ while it would still be walked.
  for (const auto& entry : pages_) views.push_back(const_cast<TQtFormView*>(entry.first));
  for (TQtFormView* view : views)
    if (view->IsModelAlive()) view->Hooks().CloseRequested();
  windows_.SyncAllViews();
  // The main window's own close goes ahead whatever the module windows answered.
  QMainWindow::closeEvent(event);
}
