// The counter's main window: the menu built from the module's GetConfig
// text, the module's windows as tabs (scrolling when larger than the
// screen), and the host messages it shows. The test's offscreen screen is
// 1024x700 (tests/ui/screen-1024x700.json).
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <deque>
#include <filesystem>
#include <string>

#include "business/ModuleLog.h"
#include "business/TTemplateFrm.h"
#include "controls/Container.h"
#include "controls/Form.h"
#include "controls/Button.h"
#include "controls/QLEdit.h"
#include "platform/Library.h"
#include "session/HostWindow.h"
#include "tests/support/TempDir.h"
#include "tests/ui/QtTestSupport.h"
#include "ui/qt/QtCounterSettings.h"
#include "ui/qt/QtCounterWindow.h"
#include "ui/qt/QtFormView.h"
#include "ui/qt/QtHostEvent.h"
#include "ui/qt/QtMenu.h"

namespace {

// The menu text exactly as a host receives it from the module.
QLString ModuleMenuText() {
  std::string error;
  void* module = LoadLibraryFile(KV_MODULE_LIBRARY, error);
  EXPECT_NE(module, nullptr) << error;
  if (module == nullptr) return QLString();
  auto getConfig = reinterpret_cast<void (*)(char**)>(GetProcAddressByName(module, "GetConfig"));
  auto freeBuffer = reinterpret_cast<int (*)(char*)>(GetProcAddressByName(module, "FreeBuffer"));
  char* text = nullptr;
  getConfig(&text);
  QLString menu(text);
  freeBuffer(text);
  FreeLibraryHandle(module);
  return menu;
}

std::vector<QAction*> Entries(QMenu* menu) {
  std::vector<QAction*> out;
  for (QAction* action : menu->actions()) out.push_back(action);
  return out;
}

// A window with a control tree and nothing else, shown by the window system
// through a binder of the test.
class PlainWindow : public TWindowModel {
 public:
  PlainWindow(const char* caption, bool borderless) : caption_(Gbk(caption)), borderless_(borderless) {
    root.Add(label);
  }
  QLString ClassName() const override { return "TPlainFrm"; }
  QLString Caption() const override { return caption_; }
  TQLFormRoot root{"TPlainFrm"};
  TQLPanel label{"pnlBody"};
  QLString caption_;
  bool borderless_;
};

class PlainHooks : public TQtRootHooks {
 public:
  explicit PlainHooks(PlainWindow& w) : TQtRootHooks(w.root, w.caption_), borderless_(w.borderless_) {}
  bool Borderless() override { return borderless_; }
  int Width() override { return 400; }
  int Height() override { return 300; }

 private:
  bool borderless_;
};

}  // namespace

TEST(QtMenu, MenuLinesReadAsTheHostContractSays) {
  struct Case {
    const char* label;
    const char* line;
    int depth;
    bool separator;
    bool enabled;
    const char* name;
    const char* command;
  } cases[] = {
      {"top menu whose NAME swallowed its STATUS", "MENU=支付结算[&P] ;NAME=Menu11 STATUS=ENABLED", 0, false, true,
       "Menu11", ""},
      {"entry", "MENU=/支付经办[&O] ;NAME=AP000001 ;COMMAND=1 ;STATUS=ENABLED", 1, false, true, "AP000001", "1"},
      {"ENABLE counts as enabled", "MENU=/境内外汇批量支付经办[&5] ;NAME=AP000036 ;COMMAND=19 ;STATUS=ENABLE", 1,
       false, true, "AP000036", "19"},
      {"any other status disables", "MENU=/支付查询[&Q] ;NAME=AP000004 ;COMMAND=5 ;STATUS=DISABLED", 1, false,
       false, "AP000004", "5"},
      {"status in the name disables too", "MENU=票据[&B] ;NAME=Menu12 STATUS=disabled", 0, false, false, "Menu12",
       ""},
      {"separator", "MENU=/- ;COMMAND=NONE ;STATUS=ENABLED", 1, true, true, "", "NONE"},
      {"deeper entry", "MENU=//明细[&D] ;NAME=AP000099 ;COMMAND=0x1C ;STATUS=ENABLED", 2, false, true, "AP000099",
       "0x1C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<TQtMenuEntry> entries = ParseMenuText(Gbk("[ONLINE-MENU]\r\n") + Gbk(c.line) + "\r\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Depth, c.depth);
    EXPECT_EQ(entries[0].Separator, c.separator);
    EXPECT_EQ(entries[0].Enabled, c.enabled);
    EXPECT_EQ(Utf8(entries[0].Name), c.name);
    EXPECT_EQ(Utf8(entries[0].Command), c.command);
  }
}

TEST(QtMenu, EntriesWithoutAMenuAboveAreLeftOutAndDeeperOnesMakeSubmenus) {
  QLString text = Gbk(
      "[ONLINE-MENU]\r\n"
      "MENU=/孤立[&X] ;NAME=AP1 ;COMMAND=1 ;STATUS=ENABLED\r\n"
      "MENU=查询[&Q] ;NAME=Menu1 ;STATUS=ENABLED\r\n"
      "MENU=/分组[&G] ;NAME=AP2 ;COMMAND=NONE ;STATUS=ENABLED\r\n"
      "MENU=//明细[&D] ;NAME=AP3 ;COMMAND=3 ;STATUS=ENABLED\r\n"
      "MENU=/-\r\n"
      "MENU=/汇总[&S] ;NAME=AP4 ;COMMAND=4 ;STATUS=ENABLED\r\n");
  QMenuBar bar;
  std::vector<std::string> chosen;
  AddMenus(bar, ParseMenuText(text), [&](const QLString& command) { chosen.push_back(Utf8(command)); });
  ASSERT_EQ(bar.actions().size(), 1);
  QMenu* query = bar.actions()[0]->menu();
  EXPECT_EQ(query->title().toStdString(), "查询[&Q]");
  std::vector<QAction*> entries = Entries(query);
  ASSERT_EQ(entries.size(), 3u);
  ASSERT_NE(entries[0]->menu(), nullptr);
  EXPECT_EQ(entries[0]->menu()->actions().value(0)->text().toStdString(), "明细[&D]");
  EXPECT_TRUE(entries[1]->isSeparator());
  entries[0]->menu()->actions().value(0)->trigger();
  entries[2]->trigger();
  EXPECT_EQ(chosen, (std::vector<std::string>{"3", "4"}));
}

class QtCounterWindowTest : public QtWindowsTest {};

TEST_F(QtCounterWindowTest, TheMenuBarIsTheModulesMenu) {
  QLString menuText = ModuleMenuText();
  ASSERT_EQ(menuText.size(), 2198u);
  std::vector<std::string> commands;
  TQtCounterWindow main(*windows_, menuText, [&](const QLString& c) { commands.push_back(Utf8(c)); });

  // The module's menu, then the counter's own Help menu.
  ASSERT_EQ(main.menuBar()->actions().size(), 2);
  QMenu* payments = main.menuBar()->actions()[0]->menu();
  EXPECT_EQ(main.menuBar()->actions()[1]->menu()->objectName(), QStringLiteral("mnuHelp"));
  EXPECT_EQ(payments->title().toStdString(), "支付结算[&P]");
  EXPECT_TRUE(payments->isEnabled());
  int separators = 0;
  std::vector<QAction*> entries;
  for (QAction* action : Entries(payments)) {
    if (action->isSeparator())
      ++separators;
    else
      entries.push_back(action);
  }
  EXPECT_EQ(separators, 5);
  ASSERT_EQ(entries.size(), 28u);
  EXPECT_EQ(entries.front()->text().toStdString(), "支付经办[&O]");
  EXPECT_EQ(entries.back()->text().toStdString(), "集中网银互联支付申请受理[&9]");
  for (QAction* entry : entries) {
    SCOPED_TRACE(entry->text().toStdString());
    EXPECT_TRUE(entry->isEnabled());  // "ENABLE" of line 24 included
  }
  EXPECT_EQ(entries[12]->text().toStdString(), "支付查询[&Q]");
  EXPECT_EQ(entries[19]->text().toStdString(), "境内外汇批量支付经办[&5]");
  entries[12]->trigger();
  entries[19]->trigger();
  EXPECT_EQ(commands, (std::vector<std::string>{"5", "19"}));
}

TEST_F(QtCounterWindowTest, WindowsBecomeTabsCaptionedByTheirWindowAndHostTextsShowBelow) {
  windows_->AddBinder([](TWindowModel& window) -> std::unique_ptr<TQtWindowHooks> {
    auto* plain = dynamic_cast<PlainWindow*>(&window);
    if (plain == nullptr) return nullptr;
    return std::make_unique<PlainHooks>(*plain);
  });
  TQtCounterWindow main(*windows_, QLString(), {});
  PlainWindow embedded("付款", true);
  PlainWindow framed("查询", false);
  windows_->ShowWindow(embedded, false);
  windows_->ShowWindow(framed, false);
  ASSERT_EQ(main.Tabs()->count(), 2);
  // Frameless, the window fills its tab (scrolling when it is larger).
  auto* scroll = qobject_cast<QScrollArea*>(main.Tabs()->widget(0));
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->widget(), windows_->ViewOf(embedded));
  EXPECT_NE(qobject_cast<QMdiArea*>(main.Tabs()->widget(1)), nullptr);

  // The module tells its caption (1332) and a text for the host (1328)
  // through the main window's handle, synchronously.
  QLString caption = Gbk("付款经办");
  windows_->SendMessage(&main, kMsgFormCaption, reinterpret_cast<uintptr_t>(static_cast<TWindowModel*>(&embedded)),
                        reinterpret_cast<intptr_t>(caption.c_str()));
  EXPECT_EQ(main.Tabs()->tabText(0).toStdString(), "付款经办");
  QLString text = Gbk("业务已提交");
  windows_->SendMessage(&main, kMsgHostText, 0, reinterpret_cast<intptr_t>(text.c_str()));
  EXPECT_EQ(main.HostText().toStdString(), "业务已提交");

  windows_->CloseWindow(embedded);
  ASSERT_EQ(main.Tabs()->count(), 1);
  EXPECT_EQ(main.Tabs()->tabText(0).toStdString(), "查询");
  windows_->CloseWindow(framed);
  EXPECT_EQ(main.Tabs()->count(), 0);
}

namespace {

// A module window as the template makes it, placed by the counter.
class TNoticeFrm : public TTemplateFrm {
 public:
  TNoticeFrm(const char* caption, bool embedded) {
    SetCaption(Gbk(caption));
    Width = 420;
    Height = 300;
    Borderless = embedded;
    Root().Add(pnlBody);
  }
  QLString ClassName() const override { return "TNoticeFrm"; }
  TQLPanel pnlBody{"pnlBody"};
};

// A window of 90 fields and a button: larger than the screen, however it
// is laid out.
class TBigFrm : public TTemplateFrm {
 public:
  explicit TBigFrm(bool embedded) {
    SetCaption(Gbk("大窗口"));
    Width = 1400;
    Height = 1200;
    Borderless = embedded;
    for (int i = 0; i < 90; ++i) {
      edits.emplace_back(QLString(("ed" + std::to_string(i)).c_str()), Gbk("收款人账户名称") + QLString::FromInt(i));
      Root().Add(edits.back());
    }
    Root().Add(btnOK);
  }
  QLString ClassName() const override { return "TBigFrm"; }
  std::deque<TQLEdit> edits;
  TQLButton btnOK{"btnOK", "确定[&O]"};
};

long Count(const std::vector<QLString>& log, const char* prefix) {
  return std::count_if(log.begin(), log.end(), [&](const QLString& line) { return line.starts_with(prefix); });
}

}  // namespace

TEST_F(QtCounterWindowTest, ModuleWindowsInTabsTellTheHostOfSizeChangesAndActivation) {
  TQtCounterWindow main(*windows_, QLString(), {});
  main.resize(900, 600);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  TNoticeFrm embedded("付款", true);
  TNoticeFrm framed("查询", false);
  ClearModuleLog();
  embedded.Show();
  // The tab that comes to the front is the window the operator now works in.
  EXPECT_EQ(Count(RecentModuleLog(), "Send WM_ACTIVATE 320"), 1);
  framed.Show();
  QApplication::processEvents();
  ASSERT_EQ(main.Tabs()->count(), 2);
  EXPECT_EQ(Count(RecentModuleLog(), "Send WM_ACTIVATE 320"), 2);

  // Back to the first tab: one activation, of that window.
  ClearModuleLog();
  main.Tabs()->setCurrentIndex(0);
  EXPECT_EQ(RecentModuleLog(), (std::vector<QLString>{"Send WM_ACTIVATE 320 Message"}));

  // The embedded window fills its tab: when the counter grows, so does the
  // window, and the host hears its new size (1333).
  TQtFormView* view = windows_->ViewOf(embedded);
  ASSERT_NE(view, nullptr);
  ClearModuleLog();
  main.resize(1000, 700);
  QApplication::processEvents();
  EXPECT_GE(Count(RecentModuleLog(), "Send WM_CHANGESIZE"), 1);
  EXPECT_EQ(embedded.Width, view->width());
  EXPECT_EQ(embedded.Height, view->height());

  // A framed window changes size with its frame.
  main.Tabs()->setCurrentIndex(1);
  TQtFormView* framedView = windows_->ViewOf(framed);
  ASSERT_NE(framedView, nullptr);
  ClearModuleLog();
  framedView->parentWidget()->resize(500, 380);
  QApplication::processEvents();
  EXPECT_EQ(Count(RecentModuleLog(), "Send WM_CHANGESIZE"), 1);
  EXPECT_EQ(framed.Width, framedView->width());
  EXPECT_LT(framed.Width, 500);  // the client area, inside the frame

  // The same size again tells nothing.
  ClearModuleLog();
  framedView->parentWidget()->resize(500, 380);
  QApplication::processEvents();
  EXPECT_EQ(Count(RecentModuleLog(), "Send WM_CHANGESIZE"), 0);

  embedded.Close();
  framed.Close();
  QApplication::processEvents();
}

TEST_F(QtCounterWindowTest, AModuleWindowOnItsOwnTellsTheHostOfSizeChangesAndActivationOnce) {
  TNoticeFrm window("查询", false);
  window.Show();
  TQtFormView* view = windows_->ViewOf(window);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->isWindow());
  ClearModuleLog();
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view));
  EXPECT_EQ(Count(RecentModuleLog(), "Send WM_ACTIVATE 320"), 1);

  ClearModuleLog();
  view->resize(640, 410);
  QApplication::processEvents();
  EXPECT_EQ(RecentModuleLog(), (std::vector<QLString>{"Send WM_CHANGESIZE  bef:420*300 after: 640*410"}));
  window.Close();
  QApplication::processEvents();
}

TEST_F(QtCounterWindowTest, AWindowLargerThanTheScreenScrollsInsideItsTab) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_EQ(screen->size(), QSize(1024, 700));
  TQtCounterWindow main(*windows_, QLString(), {});
  main.setGeometry(screen->availableGeometry());
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  for (bool embedded : {true, false}) {
    SCOPED_TRACE(embedded ? "embedded" : "framed");
    TBigFrm window(embedded);
    window.Show();
    QApplication::processEvents();
    TQtFormView* view = windows_->ViewOf(window);
    ASSERT_NE(view, nullptr);

    // The counter still fits the screen: its status bar is on it.
    EXPECT_TRUE(screen->geometry().contains(main.geometry()))
        << main.geometry().x() << "," << main.geometry().y() << " " << main.geometry().width() << "x"
        << main.geometry().height();
    const QRect status(main.statusBar()->mapTo(&main, QPoint(0, 0)), main.statusBar()->size());
    EXPECT_TRUE(main.rect().contains(status));
    // The window scrolls in its tab, to its last field.
    auto* area = qobject_cast<QAbstractScrollArea*>(main.Tabs()->currentWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_GT(area->verticalScrollBar()->value(), 0);

    // No caption overlaps a field, and every field is as tall as it wants.
    const QList<QLineEdit*> fields = view->findChildren<QLineEdit*>();
    ASSERT_GE(fields.size(), 90);
    for (QLineEdit* field : fields) {
      const QRect at(field->mapTo(view, QPoint(0, 0)), field->size());
      EXPECT_GE(field->height(), field->minimumSizeHint().height());
      for (QLabel* caption : view->findChildren<QLabel*>()) {
        if (!caption->isVisible() || caption->text().isEmpty()) continue;
        const QRect captionAt(caption->mapTo(view, QPoint(0, 0)), caption->size());
        EXPECT_FALSE(captionAt.intersects(at)) << caption->text().toStdString();
      }
    }
    window.Close();
    QApplication::processEvents();
  }
}

// The counter keeps its place, the last server and the last language in the
// operator's settings (here the test's own folder), never in the build tree.
TEST_F(QtCounterWindowTest, ThePlaceServerAndLanguageAreKeptInTheOperatorsSettings) {
  const kvtest::TTempDir home("kv-counter-settings");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(home.Path()));
  EXPECT_TRUE(CounterSettings::LastServer().isEmpty());
  CounterSettings::RememberServer(QStringLiteral("https://treasury.example:8443"));
  CounterSettings::RememberLanguage(QStringLiteral("zh_TW"));
  EXPECT_EQ(CounterSettings::LastServer().toStdString(), "https://treasury.example:8443");
  EXPECT_EQ(CounterSettings::LastLanguage().toStdString(), "zh_TW");
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(home.Path()) / "kvpayment" / "kvcounter.ini"));

  // Nothing kept: the default size, at most the screen's free area.
  QWidget first;
  CounterSettings::RestoreWindow(first, 1100, 760);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(first.geometry()));
  EXPECT_EQ(first.width(), 1024);
  // Kept: the window comes back where it was.
  first.setGeometry(100, 80, 600, 400);
  CounterSettings::RememberWindow(first);
  QWidget next;
  CounterSettings::RestoreWindow(next, 1100, 760);
  EXPECT_EQ(next.geometry(), QRect(100, 80, 600, 400));
}
