// The payment windows read in the operator's language: an English operator
// meets no Chinese text in them, and a list's column is never narrower than
// its title. The batch window's details (F5) are those of the row the
// operator selected in the sorted list.
#include <QHeaderView>
#include <QTableView>

#include "business/TCapitalSelFrm.h"
#include "business/TQryCptPlnFrm.h"
#include "payment/TCenPayAutFrm.h"
#include "payment/TCenPayOprFrm.h"
#include "payment/TPayBatchFrm.h"
#include "payment/TPaymentFrm.h"
#include "payment/TReSendBusinessAuthFrm.h"
#include "payment/TReSendBusinessOprFrm.h"
#include "payment/TShowPayInfoFrm.h"
#include "tests/ui/EnglishTextsFixture.h"
#include "ui/qt/QtFormView.h"
#include "ui/qt/QtListWidget.h"

using QtPaymentTextsTest = EnglishTextsTest;

TEST_F(QtPaymentTextsTest, AnEnglishOperatorReadsBothPaymentWindowsInEnglish) {
  ExpectEnglish({
      {"single payment", [] { return std::make_unique<TPaymentFrm>(); }},
      {"batch payment", [] { return std::make_unique<TPayBatchFrm>(); }},
      {"centralised payment", [] { return std::make_unique<TCenPayOprFrm>(); }},
      {"centralised applications", [] { return std::make_unique<TCenPayAutFrm>(); }},
      {"capital plan selection", [] { return std::make_unique<TCapitalSelFrm>("K101", "20261214"); }},
      {"capital plan query", [] { return std::make_unique<TQryCptPlnFrm>("K100", "20261214"); }},
      {"batch payment, customer variant", [] { return std::make_unique<TPayBatchFrm_RIDI>(); }},
      // The texts of their base window, and each one's own.
      {"re-send handling", [] { return std::make_unique<TReSendBusinessOprFrm>(); }},
      {"re-send approval", [] { return std::make_unique<TReSendBusinessAuthFrm>(); }},
      // Its labels are made from the payment: their words are English, the
      // values as entered (a Hong Kong dollar payment, whose sign is ASCII).
      {"payment confirmation",
       [] {
         QLProperty payment{{"CLTACC", "755912345610101"}, {"CCYNBR", "12"},        {"TRSAMT", "1234.50"},
                            {"REVNAM", "Kowloon Trading"},  {"REVBNK", "HSBC HK"}, {"REVACC", "004123456789"},
                            {"TRSUSE", "invoice 7"}};
         return std::make_unique<TShowPayInfoFrm>("202", payment);
       }},
  });
}

TEST_F(QtPaymentTextsTest, AColumnIsNeverNarrowerThanItsTitle) {
  TPayBatchFrm window;
  window.Show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.Initialized(); }, 10000));
  TQtFormView* view = windows_->ViewOf(window);
  ASSERT_NE(view, nullptr);
  auto* table = dynamic_cast<QTableView*>(view->WidgetOf(QStringLiteral("lvResult")));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString().toStdString(), "Business number");
  for (int c = 0; c < table->model()->columnCount(); ++c)
    if (!table->isColumnHidden(c))
      EXPECT_GE(table->columnWidth(c), table->horizontalHeader()->sectionSizeHint(c))
          << table->model()->headerData(c, Qt::Horizontal).toString().toStdString();
  window.Close();
}

// The batch window sorted by amount, a row clicked, F5 and Ctrl+F pressed in
// the list: the window's own detail code shows that row's payment, as the
// scripted driver's "key lvResult F5" does.
TEST_F(QtPaymentTextsTest, TheBatchDetailsAreThoseOfTheSortedRowTheOperatorSelects) {
  TPayBatchFrm window;
  window.Show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Initialized(); }, 10000));
  const char* rows[][2] = {{"6222020010000001", "300.00"}, {"6222020010000002", "1,200.00"}, {"6222020010000003", "45.10"}};
  for (const auto& row : rows) {
    QLProperty payment;
    payment["REVACC"] = row[0];
    payment["REVNAM"] = "Payee";
    payment["TRSAMT"] = row[1];
    window.lvResult.AddRow(payment);
  }
  TQtFormView* view = windows_->ViewOf(window);
  ASSERT_NE(view, nullptr);
  TQtListWidget* list = nullptr;
  for (QWidget* widget : view->findChildren<QWidget*>(QStringLiteral("lvResult")))
    if (list == nullptr) list = dynamic_cast<TQtListWidget*>(widget);
  ASSERT_NE(list, nullptr);
  QTableView* table = list->Table();
  table->sortByColumn(list->ColumnOfKey(QStringLiteral("TRSAMT")), Qt::DescendingOrder);

  auto detailsHold = [&](const char* account) {
    for (int r = 0; r < window.lvDetail.RowCount(); ++r)
      if (window.lvDetail.Row(r).GetValue("VALUE").find(account) != std::string::npos) return true;
    return false;
  };
  const struct {
    int shownRow;
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    const char* account;
  } presses[] = {{0, Qt::NoModifier, Qt::Key_F5, "6222020010000002"},
                 {2, Qt::ControlModifier, Qt::Key_F, "6222020010000003"}};
  for (const auto& press : presses) {
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(press.shownRow, 1)).center());
    QTest::keyClick(table, press.key, press.modifiers);
    EXPECT_GT(window.lvDetail.RowCount(), 0) << press.account;
    EXPECT_TRUE(detailsHold(press.account)) << press.account;
  }
  window.Close();
}
