// The Qt window system: message boxes in the operator's language, host
// messages as synchronous events, timers, file dialogs with the system's
// filter strings, a module window run modally, an HTML page.
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <atomic>
#include <set>
#include <thread>

#include "business/THtmlPageFrm.h"
#include "business/TReasonFrm.h"
#include "core/SystemCodePage.h"
#include "fileio/FileDialog.h"
#include "tests/ui/QtTestSupport.h"
#include "ui/qt/QtFormView.h"
#include "ui/qt/QtHostEvent.h"

namespace {

// The host's main window as far as messages go: answers message + wParam
// and remembers on which thread it ran.
class HostWindow : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() != THostMessageEvent::EventType()) return QObject::event(event);
    auto* message = static_cast<THostMessageEvent*>(event);
    message->Result = intptr_t(message->Message + message->WParam);
    onThread = QThread::currentThread();
    return true;
  }
  QThread* onThread = nullptr;
};

class QtWindowSystemTest : public QtWindowsTest {
 protected:
  void TearDown() override {
    SetSystemCodePage(936);
    QtWindowsTest::TearDown();
  }
};

}  // namespace

TEST_F(QtWindowSystemTest, MessageBoxesSpeakTheOperatorsLanguage) {
  struct Case {
    int codePage;
    const char* text;
    unsigned flags;
    std::set<std::string> buttons;
    const char* defaultButton;
    const char* click;
    int answer;
  } cases[] = {
      {936, "保存吗？", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {"是(&Y)", "否(&N)"}, "否(&N)", "是(&Y)", IDYES},
      {936, "保存吗？", MB_OK | MB_ICONERROR, {"确定"}, "确定", "确定", IDOK},
      {950, "保存嗎？", MB_OKCANCEL, {"確定", "取消"}, "確定", "取消", IDCANCEL},
      {950, "保存嗎？", MB_RETRYCANCEL, {"重試(&R)", "取消"}, "重試(&R)", "重試(&R)", IDRETRY},
      {437, "Save?", MB_YESNOCANCEL | MB_DEFBUTTON3, {"&Yes", "&No", "Cancel"}, "Cancel", "&No", IDNO},
  };
  windows_->MessageAnswerer = nullptr;  // real boxes
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + c.click);
    SetSystemCodePage(c.codePage);
    std::set<std::string> shown;
    std::string defaultShown;
    QString icon;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text().toStdString(), c.text);
      QAbstractButton* target = nullptr;
      for (QAbstractButton* button : box->buttons()) {
        shown.insert(button->text().toStdString());
        if (button->text().toStdString() == c.click) target = button;
      }
      defaultShown = box->defaultButton() ? box->defaultButton()->text().toStdString() : "";
      ASSERT_NE(target, nullptr);
      target->click();
    });
    // The operator's texts are Big5 under code page 950.
    const QLString text = c.codePage == 950 ? GbkToBig5(Gbk(c.text)) : Gbk(c.text);
    EXPECT_EQ(windows_->MessageBox(text, QLString(), c.flags), c.answer);
    EXPECT_EQ(shown, c.buttons);
    EXPECT_EQ(defaultShown, c.defaultButton);
  }
}

TEST_F(QtWindowSystemTest, HostMessagesAreDeliveredSynchronouslyOnTheWindowThread) {
  HostWindow host;
  int handle = 0;
  windows_->RegisterHostWindow(&handle, &host);
  EXPECT_EQ(windows_->SendMessage(&handle, 1328, 2, 0), 1330);
  EXPECT_EQ(host.onThread, QThread::currentThread());

  // From a worker the sender waits for the window thread's answer.
  std::atomic<intptr_t> answer{-1};
  host.onThread = nullptr;
  std::thread worker([&] { answer = windows_->SendMessage(&handle, 1325, 7, 0); });
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.load() != -1; }, 5000));
  worker.join();
  EXPECT_EQ(answer.load(), 1332);
  EXPECT_EQ(host.onThread, QThread::currentThread());

  // Nobody behind a handle: no answer.
  int other = 0;
  EXPECT_EQ(windows_->SendMessage(&other, 1328, 0, 0), 0);
  windows_->RegisterHostWindow(&handle, nullptr);
  EXPECT_EQ(windows_->SendMessage(&handle, 1328, 0, 0), 0);
}

TEST_F(QtWindowSystemTest, TimersRepeatUntilKilledEvenFromTheirOwnCallback) {
  int ticks = 0;
  int id = 0;
  id = windows_->SetTimer(1, [&] {
    if (++ticks == 3) EXPECT_TRUE(windows_->KillTimer(id));
  });
  EXPECT_NE(id, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks == 3; }, 5000));
  QTest::qWait(50);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(windows_->KillTimer(id));
  int other = windows_->SetTimer(10, [] {});
  EXPECT_NE(other, id);
  EXPECT_TRUE(windows_->KillTimer(other));
}

TEST_F(QtWindowSystemTest, FileFiltersAreReadAsTheSystemWritesThem) {
  struct Case {
    const char* filter;
    std::vector<std::string> qt;
  } cases[] = {
      {"Text files (*.txt)|*.txt", {"Text files (*.txt)"}},
      {"Text files (*.txt)|*.txt||All files (*.*)|*.*", {"Text files (*.txt)", "All files (*)"}},
      {"文本文件(*.txt;*.csv)|*.txt;*.csv", {"文本文件 (*.txt *.csv)"}},
      {"Excel|*.xls|Ini files (*.ini)|*.ini", {"Excel (*.xls)", "Ini files (*.ini)"}},
      {"Old name (*.doc)|*.txt", {"Old name (*.txt)"}},  // what is shown is what is matched
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    std::vector<std::string> got;
    for (const QString& f : QtNameFilters(QString::fromUtf8(c.filter))) got.push_back(f.toStdString());
    EXPECT_EQ(got, c.qt);
  }

  // A file dialog model: the chosen file's suffix names the filter pair.
  TFileDialog open(false);
  open.Filter = kBatchFileFilter;
  open.FilterIndex = 1;
  TQtFileRequest asked;
  windows_->FileAnswerer = [&](const TQtFileRequest& request) {
    asked = request;
    return QStringLiteral("/tmp/付款.xlsx");
  };
  EXPECT_EQ(windows_->ShowWindow(open, true), IDOK);
  EXPECT_FALSE(asked.Save);
  ASSERT_EQ(asked.NameFilters.size(), 4);
  EXPECT_EQ(asked.NameFilters[1].toStdString(), "Excel files (*.xlsx)");
  EXPECT_EQ(Utf8(open.FileName), "/tmp/付款.xlsx");
  EXPECT_EQ(open.FilterIndex, 2);
  windows_->FileAnswerer = [](const TQtFileRequest&) { return QString(); };
  EXPECT_EQ(windows_->ShowWindow(open, true), IDCANCEL);

  // Qt's own dialog: opening, its first filter shows every kind of file the
  // window takes, and is the one in use; the window's filters follow.
  windows_->FileAnswerer = nullptr;
  QStringList offered;
  QString inUse;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    offered = dialog->nameFilters();
    inUse = dialog->selectedNameFilter();
    dialog->reject();
  });
  open.FilterIndex = 1;
  EXPECT_EQ(windows_->ShowWindow(open, true), IDCANCEL);
  ASSERT_EQ(offered.size(), 5);
  EXPECT_EQ(offered[0].toStdString(), "所有可用文件 (*.xls *.xlsx *.txt *.Etxt)");
  EXPECT_EQ(offered[2].toStdString(), "Excel files (*.xlsx)");
  EXPECT_EQ(inUse, offered[0]);

  struct {
    QStringList filters;
    QStringList first;
  } kinds[] = {
      // One kind of file, or one kind and "any file": nothing to add.
      {{"Text (*.txt)"}, {"Text (*.txt)"}},
      {{"Text (*.txt)", "All files (*)"}, {"Text (*.txt)"}},
      {{"Text (*.txt *.csv)", "Excel (*.xls)", "All files (*)"}, {"所有可用文件 (*.txt *.csv *.xls)", "Text (*.txt *.csv)"}},
  };
  for (const auto& c : kinds) {
    const QStringList got = WithAllAcceptedFirst(c.filters);
    EXPECT_EQ(got.mid(0, c.first.size()), c.first) << c.filters.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(got.size(), c.filters.size() + (c.first.size() > 1 ? 1 : 0));
  }
}

TEST_F(QtWindowSystemTest, AModuleWindowRunsModallyUntilItsButtonEndsIt) {
  TReasonFrm reason(Gbk("请输入原因"), Gbk("原因"), 20);
  auto type = [&](const char* text, bool ok) {
    QTimer::singleShot(0, [this, &reason, text, ok] {
      TQtFormView* view = windows_->ViewOf(reason);
      ASSERT_NE(view, nullptr);
      auto* memo = dynamic_cast<QPlainTextEdit*>(view->WidgetOf(QStringLiteral("mmReason")));
      ASSERT_NE(memo, nullptr);
      memo->setPlainText(QString::fromUtf8(text));
      if (ok)
        QTest::mouseClick(dynamic_cast<QPushButton*>(view->WidgetOf(QStringLiteral("btnOK"))), Qt::LeftButton);
      else
        view->window()->close();
    });
  };
  type("对方账户已销户", true);
  EXPECT_EQ(reason.ShowModal(), IDOK);
  EXPECT_EQ(Utf8(reason.Reason()), "对方账户已销户");
  EXPECT_EQ(windows_->ViewOf(reason), nullptr);
  // Closing the frame cancels.
  type("x", false);
  EXPECT_EQ(reason.ShowModal(), IDCANCEL);
}

// An HTML view is a text browser of its page, and follows the page the
// window puts there later.
TEST_F(QtWindowSystemTest, AnHtmlViewShowsItsPageInATextBrowser) {
  THtmlPageFrm page(Gbk("帮助"), Gbk("<h3>支付经办说明</h3><table><tr><td>金额：</td><td>1,234.50</td></tr></table>"));
  QTimer::singleShot(0, [this, &page] {
    TQtFormView* view = windows_->ViewOf(page);
    ASSERT_NE(view, nullptr);
    auto* browser = dynamic_cast<QTextBrowser*>(view->WidgetOf(QStringLiteral("webPage")));
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains(QString::fromUtf8("支付经办说明")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("1,234.50")));
    page.webPage.SetHtml(Gbk("<p>已更新</p>"));
    EXPECT_EQ(browser->toPlainText(), QString::fromUtf8("已更新"));
    QTest::mouseClick(dynamic_cast<QPushButton*>(view->WidgetOf(QStringLiteral("btnOK"))), Qt::LeftButton);
  });
  EXPECT_EQ(page.ShowModal(), IDOK);
}

// Qt's own dialogs (the file dialog, a line edit's menu) speak the
// operator's language: Qt's translations for code page 936.
TEST_F(QtWindowSystemTest, QtsOwnDialogsSpeakTheOperatorsLanguage) {
  ASSERT_TRUE(InstallQtTranslations()) << "qt6-translations-l10n is not installed";
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}
