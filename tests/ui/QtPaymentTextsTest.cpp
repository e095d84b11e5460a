// The payment windows read in the operator's language: an English operator
// meets no Chinese text in them, and a list's column is never narrower than
// its title.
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
