// The common module's dialogs on screen: a selection and the column choice
// run modally in Qt, driven as an operator drives them.
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "hostlibs/common/ColumnsDialog.h"
#include "hostlibs/common/SelectDialog.h"
#include "tests/ui/QtTestSupport.h"
#include "ui/qt/QtFormView.h"
#include "ui/qt/QtListModel.h"
#include "ui/qt/QtTypedEdit.h"

namespace {

// A client record as the dialog's query returns it: the number as given, the name converted to
// GBK.
QLProperty Client(const char* number, const char* name) {
  QLProperty record;
  record["CLTNBR"] = number;
  record["CLTNAM"] = Gbk(name);
  return record;
}

class QtCommonDialogsTest : public QtWindowsTest {
 protected:
  // Runs `operate` on the dialog's view once its modal run has begun.
  void WhenShown(TWindowModel& dialog, std::function<void(TQtFormView&)> operate) {
    // With a zero delay the call waits in the event queue, so `operate` runs only once ShowModal's
    // loop is processing events and the view exists; a failed ASSERT leaves only this lambda, not
    // the test.
    QTimer::singleShot(0, [this, &dialog, operate] {
      TQtFormView* view = windows_->ViewOf(dialog);
      ASSERT_NE(view, nullptr);
      operate(*view);
    });
  }

  // One criterion, edCLTNBR, over two columns. The query records the criterion it was given in
  // queried_ and returns the same two clients whatever was typed; notices go to notices_.
  std::unique_ptr<TSelectDialog> ClientDialog() {
    return std::make_unique<TSelectDialog>(
        "TSelectClientDlg", captionDialog_, std::vector<TSelectDialog::TCriterion>{{"edCLTNBR", captionClient_.c_str(), "CLTNBR", 10}},
        "CLTNBR; CLTNAM", QLStringVector{captionClient_, Gbk("客户名称")},
        [this](const QLProperty& criteria) {
          queried_.push_back(Utf8(criteria.GetValue("CLTNBR")));
          return QLPropertyVector{Client("K100", "科维集团有限公司"), Client("K101", "科维华南贸易有限公司")};
        },
        [this](const QLString& text) { notices_.push_back(Utf8(text)); });
  }

  const QLString captionDialog_ = Gbk("选择客户");
  const QLString captionClient_ = Gbk("客户号");
  std::vector<std::string> queried_;
  std::vector<std::string> notices_;
};

}  // namespace

// Typing K10 and pressing Query fills two rows; OK then succeeds only once a row is selected.
TEST_F(QtCommonDialogsTest, ASelectionQueriesAndReturnsTheChosenRow) {
  std::unique_ptr<TSelectDialog> dialog = ClientDialog();
  WhenShown(*dialog, [this](TQtFormView& view) {
    EXPECT_EQ(view.window()->windowTitle().toStdString(), "选择客户");
    auto* criterion = dynamic_cast<TQtTypedEdit*>(view.WidgetOf(QStringLiteral("edCLTNBR")));
    ASSERT_NE(criterion, nullptr);
    TypeKeys(criterion, QStringLiteral("K10"));
    QTest::mouseClick(dynamic_cast<QPushButton*>(view.WidgetOf(QStringLiteral("btnQuery"))), Qt::LeftButton);
    auto* table = dynamic_cast<QTableView*>(view.WidgetOf(QStringLiteral("lvList")));
    // Row 1 is the second client returned, K101, and column 1 is its name.
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->model()->index(1, 1).data().toString().toStdString(), "科维华南贸易有限公司");
    // OK without a row asks for one and stays.
    QTest::mouseClick(dynamic_cast<QPushButton*>(view.WidgetOf(QStringLiteral("btnOK"))), Qt::LeftButton);
    // The first OK had no selected row, so the dialog gave this notice and stayed open for the
    // second click.
    EXPECT_EQ(notices_, std::vector<std::string>{"请选择一条记录"});
    table->selectRow(1);
    QTest::mouseClick(dynamic_cast<QPushButton*>(view.WidgetOf(QStringLiteral("btnOK"))), Qt::LeftButton);
  });
  // ShowModal returns only after the queued lambda's last click, so everything below sees the
  // finished dialog.
  EXPECT_EQ(dialog->ShowModal(), IDOK);
  EXPECT_EQ(queried_, std::vector<std::string>{"K10"});
  EXPECT_EQ(Utf8(dialog->Chosen().GetValue("CLTNBR")), "K101");
  // The view is removed once the modal run ends.
  EXPECT_EQ(windows_->ViewOf(*dialog), nullptr);
}

// One dialog is run three times, each run ending as cancelled by a different route: closing the
// window, Escape, and the cancel button's accelerator.
TEST_F(QtCommonDialogsTest, ClosingOrCancellingGivesTheCancelResult) {
  std::unique_ptr<TSelectDialog> dialog = ClientDialog();
  WhenShown(*dialog, [](TQtFormView& view) { view.window()->close(); });
  EXPECT_EQ(dialog->ShowModal(), IDCANCEL);

  WhenShown(*dialog, [](TQtFormView& view) { QTest::keyClick(view.window(), Qt::Key_Escape); });
  EXPECT_EQ(dialog->ShowModal(), IDCANCEL);

  WhenShown(*dialog, [](TQtFormView& view) {
    QTest::keyClick(view.window()->windowHandle(), Qt::Key_C, Qt::AltModifier);  // 取消[&C]
  });
  EXPECT_EQ(dialog->ShowModal(), IDCANCEL);
  // No run chose a row, so nothing is chosen.
  EXPECT_TRUE(dialog->Chosen().empty());
}

TEST_F(QtCommonDialogsTest, TheColumnChoiceKeepsTheCheckedColumns) {
  QLPropertyVector columns;
  // The amount column starts hidden, so the operator's two changes swap which of the last two
  // columns is kept.
  for (auto [key, name, visible] : {std::tuple{"BUSNBR", "业务号", "Y"}, {"REVNAM", "收款人", "Y"}, {"TRSAMT", "金额", "N"}}) {
    QLProperty column;
    column["KEY"] = key;
    column["NAME"] = Gbk(name);
    column["VISIBLE"] = visible;
    columns.push_back(column);
  }
  TColumnsDialog dialog(columns, [this](const QLString& text) { notices_.push_back(Utf8(text)); });
  WhenShown(dialog, [](TQtFormView& view) {
    auto* table = dynamic_cast<QTableView*>(view.WidgetOf(QStringLiteral("lvColumns")));
    ASSERT_NE(table, nullptr);
    QAbstractItemModel* model = table->model();
    EXPECT_EQ(model->index(1, 1).data().toString().toStdString(), "收款人");
    // Column 0 holds the check state, column 1 the column's name.
    EXPECT_EQ(model->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The operator unchecks the payee and checks the amount.
    model->setData(model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    QTest::keyClick(view.window()->windowHandle(), Qt::Key_O, Qt::AltModifier);  // 确定[&O]
  });
  ASSERT_EQ(dialog.ShowModal(), IDOK);
  // The checked columns come back in the dialog's order: BUSNBR, then TRSAMT, with REVNAM dropped.
  ASSERT_EQ(dialog.Chosen().size(), 2u);
  EXPECT_EQ(Utf8(dialog.Chosen()[0].GetValue("KEY")), "BUSNBR");
  EXPECT_EQ(Utf8(dialog.Chosen()[1].GetValue("KEY")), "TRSAMT");
  // Nothing was refused, so no notice was given.
  EXPECT_TRUE(notices_.empty());
}
