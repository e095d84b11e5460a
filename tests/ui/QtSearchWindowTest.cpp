// The renderer on a real window: the out-account search drawn from its
// control tree, queried against the demo server and used as an operator
// uses it.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

#include "business/TSearchOutAccFrm.h"
#include "controls/ListView.h"
#include "core/CodePage.h"
#include "core/SystemCodePage.h"
#include "tests/ui/DemoServerFixture.h"
#include "ui/qt/QtFormView.h"
#include "ui/qt/QtTypedEdit.h"

namespace {

class QtSearchWindowTest : public DemoServerTest {
 protected:
  // Shows the window and waits until its business initialisation ran.
  TQtFormView* Open(TSearchOutAccFrm& window) {
    window.Show();
    TQtFormView* view = windows_->ViewOf(window);
    EXPECT_NE(view, nullptr);
    if (view == nullptr) return nullptr;
    view->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(view));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.Initialized(); }, 10000));
    return view;
  }

  template <class W>
  W* Widget(TQtFormView* view, const char* name) {
    return dynamic_cast<W*>(view->WidgetOf(QString(name)));
  }

  static int RowOf(QTableView* table, const char* account) {
    for (int row = 0; row < table->model()->rowCount(); ++row)
      if (table->model()->index(row, 0).data().toString() == QString(account)) return row;
    return -1;
  }
};

}  // namespace

TEST_F(QtSearchWindowTest, TheOperatorQueriesTheServerAndPicksAnAccount) {
  TSearchOutAccFrm window;
  TQtFormView* view = Open(window);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->windowTitle().toStdString(), "账号查询帮助");

  // The criteria as the window declares them, filled by its initialisation.
  EXPECT_EQ(view->findChild<QLabel*>("edCLTNBRCaption")->text().toStdString(), "客户号：");
  auto* banks = Widget<QComboBox>(view, "cbxBNKTYP");
  ASSERT_NE(banks, nullptr);
  EXPECT_GT(banks->count(), 5);
  EXPECT_NE(banks->findText(QStringLiteral("QOR-启明银行")), -1);
  auto* types = Widget<QComboBox>(view, "cbxBACTYP");
  EXPECT_NE(types->findText(QStringLiteral("01-基本存款账户")), -1);
  auto* query = Widget<QPushButton>(view, "btnQuery");
  auto* select = Widget<QPushButton>(view, "btnSelect");
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->text().toStdString(), "查询[&Q]");
  EXPECT_FALSE(select->isEnabled());
  auto* table = Widget<QTableView>(view, "lvResult");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->model()->headerData(2, Qt::Horizontal).toString().toStdString(), "账号名称");

  // The client number takes four letters or digits, nothing else.
  auto* client = Widget<TQtTypedEdit>(view, "edCLTNBR");
  client->setFocus();
  TypeKeys(client, QStringLiteral("k-1 01"));
  EXPECT_EQ(client->text().toStdString(), "k101");
  client->selectAll();
  TypeKeys(client, QStringLiteral("K101"));
  QTest::mouseClick(query, Qt::LeftButton);

  // The client's four accounts, with the names of their codes.
  ASSERT_EQ(table->model()->rowCount(), 4);
  int row = RowOf(table, "755912345710101");
  ASSERT_GE(row, 0);
  auto cell = [&](int column) { return table->model()->index(row, column).data().toString().toStdString(); };
  EXPECT_EQ(cell(1), "K101");
  EXPECT_EQ(cell(2), "科维华南贸易有限公司");
  EXPECT_EQ(cell(3), "启明银行");
  EXPECT_EQ(cell(4), "人民币");
  EXPECT_EQ(cell(5), "基本存款账户");
  EXPECT_EQ(cell(6), "正常");
  EXPECT_EQ(view->findChild<QStatusBar*>()->findChild<QLabel*>("panel1")->text().toStdString(), "共 4 笔");
  // The busy panel before it takes no room while it is empty.
  EXPECT_FALSE(view->findChild<QStatusBar*>()->findChild<QLabel*>("panel0")->isVisible());
  EXPECT_TRUE(messages_.empty()) << Utf8(messages_.front().Text);

  // Picking a row enables the choice; a double-click chooses and closes.
  QRect cellRect = table->visualRect(table->model()->index(row, 0));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellRect.center());
  EXPECT_EQ(window.lvResult.ItemIndex(), row);
  EXPECT_TRUE(select->isEnabled());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cellRect.center());
  EXPECT_EQ(Utf8(window.Selected().GetValue("BACNBR")), "755912345710101");
  EXPECT_EQ(Utf8(window.Selected().GetValue("ACTNAM")), "科维华南贸易有限公司");
  QApplication::processEvents();
  EXPECT_EQ(windows_->ViewOf(window), nullptr);
  EXPECT_FALSE(window.IsShowing());
}

TEST_F(QtSearchWindowTest, TheAcceleratorQueriesEveryPageAndAFailureIsShown) {
  TSearchOutAccFrm window;
  TQtFormView* view = Open(window);
  ASSERT_NE(view, nullptr);
  auto* table = Widget<QTableView>(view, "lvResult");

  // Alt+Q, without criteria: the whole group, over several pages of five.
  // (A button's accelerator clicks it after a short animation.)
  QTest::keyClick(view->windowHandle(), Qt::Key_Q, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() > 0; }, 5000));
  EXPECT_GT(table->model()->rowCount(), 10);
  EXPECT_GE(RowOf(table, "021912345810101"), 0);
  EXPECT_TRUE(messages_.empty());

  // A server that is gone: the operator is told, the rows stay.
  const int rows = table->model()->rowCount();
  server_->Stop();
  com_->InitCom(nullptr, true, "URL=" + server_->Url() + " ;RETRIES=0");
  QTest::keyClick(view->windowHandle(), Qt::Key_Q, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !messages_.empty(); }, 10000));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Flags & MB_ICONMASK, MB_ICONERROR);
  EXPECT_EQ(messages_[0].Caption.toStdString(), "账号查询帮助");
  EXPECT_EQ(table->model()->rowCount(), rows);
  window.Close();
}

TEST_F(QtSearchWindowTest, AnOperatorInTaiwanReadsTraditionalCharactersOfWindowAndServer) {
  // Code page 950: the module speaks Big5 to the host; the window's texts
  // come from the resource data, the demo data are simplified Chinese.
  setenv("KV_CHARSET", "950", 1);
  SetSystemCodePage(950);
  struct TRestore {
    ~TRestore() {
      setenv("KV_CHARSET", "936", 1);
      SetSystemCodePage(936);
    }
  } restore;
  // The installation's tables of a traditional-Chinese client are Big5.
  std::string currencies;
  std::string error;
  ASSERT_TRUE(GbkToTraditionalBig5(CurrencyTable(), currencies, error)) << error;
  client_->SetTable("SysProp::PubParam", QLString(currencies));

  TSearchOutAccFrm window;
  TQtFormView* view = Open(window);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->windowTitle().toStdString(), "帳號查詢說明");
  EXPECT_EQ(view->findChild<QLabel*>("edCLTNBRCaption")->text().toStdString(), "客戶號：");
  EXPECT_EQ(Widget<QPushButton>(view, "btnQuery")->text().toStdString(), "查詢[&Q]");
  auto* table = Widget<QTableView>(view, "lvResult");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->model()->headerData(2, Qt::Horizontal).toString().toStdString(), "帳號名稱");
  // The list's print title, mapped like every text the resource data knows.
  EXPECT_EQ(Utf8(QLString(Big5ToGbk(window.lvResult.Title))), "帳號查詢說明");
  // The code tables came from the server's simplified texts.
  EXPECT_NE(Widget<QComboBox>(view, "cbxBACTYP")->findText(QStringLiteral("01-基本存款賬戶")), -1);

  auto* client = Widget<TQtTypedEdit>(view, "edCLTNBR");
  client->setFocus();
  TypeKeys(client, QStringLiteral("K101"));
  QTest::mouseClick(Widget<QPushButton>(view, "btnQuery"), Qt::LeftButton);
  EXPECT_TRUE(messages_.empty()) << Utf8(messages_.front().Text);
  ASSERT_EQ(table->model()->rowCount(), 4);
  int row = RowOf(table, "755912345710101");
  ASSERT_GE(row, 0);
  auto cell = [&](int column) { return table->model()->index(row, column).data().toString().toStdString(); };
  EXPECT_EQ(cell(2), "科維華南貿易有限公司");
  EXPECT_EQ(cell(3), "啟明銀行");
  EXPECT_EQ(cell(4), "人民幣");
  EXPECT_EQ(cell(5), "基本存款賬戶");
  EXPECT_EQ(view->findChild<QStatusBar*>()->findChild<QLabel*>("panel1")->text().toStdString(), "共 4 筆");
  window.Close();
}

TEST_F(QtSearchWindowTest, AnEnglishOperatorReadsTheWindowsEnglishTexts) {
  setenv("KV_CHARSET", "437", 1);
  SetSystemCodePage(437);
  struct TRestore {
    ~TRestore() {
      setenv("KV_CHARSET", "936", 1);
      SetSystemCodePage(936);
    }
  } restore;

  TSearchOutAccFrm window;
  TQtFormView* view = Open(window);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->windowTitle().toStdString(), "Account search");
  EXPECT_EQ(view->findChild<QLabel*>("cbxCCYNBRCaption")->text().toStdString(), "Currency:");
  EXPECT_EQ(Widget<QPushButton>(view, "btnExit")->text().toStdString(), "Exit[&X]");
  auto* table = Widget<QTableView>(view, "lvResult");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->model()->headerData(6, Qt::Horizontal).toString().toStdString(), "Status");
  QTest::keyClick(view->windowHandle(), Qt::Key_Q, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() > 0; }, 5000));
  EXPECT_TRUE(messages_.empty());
  window.Close();
}
