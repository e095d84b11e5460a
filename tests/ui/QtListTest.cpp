// Lists on screen: the table model over a list view (10,000 rows, checks,
// changes in place), sorting and filtering on the proxy (and the rows acted
// on afterwards being the list's right rows), the totals line and the
// pop-up actions.
#include <QAbstractItemModelTester>
#include <QBrush>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "business/TTemplateFrm.h"
#include "controls/ListView.h"
#include "tests/support/TempDir.h"
#include "tests/ui/QtTestSupport.h"
#include "ui/qt/QtFormView.h"
#include "ui/qt/QtListModel.h"
#include "ui/qt/QtListProxy.h"
#include "ui/qt/QtListWidget.h"

namespace {

QLProperty Payment(int n, const char* currency, const char* amount) {
  QLProperty record;
  record["BUSNBR"] = QLString::FromInt(100000 + n);
  record["REVNAM"] = Gbk("收款人") + QLString::FromInt(n);
  record["C_CCYNBR"] = Gbk(currency);
  record["TRSAMT"] = amount;
  return record;
}

void SetUpList(TQLListView& list) {
  list.Title = Gbk("支付列表");
  list.SetCheckBoxes(true);
  list.SetColumns("BUSNBR; REVNAM; C_CCYNBR; TRSAMT", {Gbk("业务号"), Gbk("收款人"), Gbk("币种"), Gbk("金额")});
  list.SetSummary("TRSAMT", "C_CCYNBR");
}

// A batch whose rows sort differently by number, name, amount and date:
// amounts in the display and the currency form (rows 1 and 6 are the same
// amount), dates in both forms, names whose pinyin order is not the order of
// their code points.
void SetUpBatch(TQLListView& list) {
  list.Title = Gbk("批量");
  list.SetCheckBoxes(true);
  list.SetColumns("BUSNBR; REVNAM; TRSAMT; OPRDAT", {Gbk("业务号"), Gbk("收款人"), Gbk("金额"), Gbk("日期")});
  const char* rows[][4] = {
      {"1", "张三", "1,234.50", "20240105"},
      {"2", "安娜", "99.00", "2023-12-31"},
      {"3", "北京公司", "-5.00", "20240101"},
      {"4", "陈", "19,999,999,999,999.93", "20231130"},
      {"5", "白", "19999999999999.92", "2024-01-02"},
      {"6", "10号", "1234.5", "20240105"},
  };
  for (const auto& row : rows) {
    QLProperty record;
    record["BUSNBR"] = row[0];
    record["REVNAM"] = Gbk(row[1]);
    record["TRSAMT"] = row[2];
    record["OPRDAT"] = row[3];
    list.AddRow(record);
  }
}

// A window with a batch and the focused row's details on F5 or Ctrl+F, as
// the batch payment window has them.
class TDetailFrm : public TTemplateFrm {
 public:
  TDetailFrm() {
    SetCaption(Gbk("明细"));
    Width = 700;
    Height = 500;
    SetUpBatch(lvResult);
    lvDetail.SetColumns("ITEM; VALUE", {Gbk("项目"), Gbk("内容")});
    Root().Add(lvResult);
    Root().Add(lvDetail);
  }
  QLString ClassName() const override { return "TDetailFrm"; }
  TQLListView lvResult{"lvResult"};
  TQLListView lvDetail{"lvDetail"};

 protected:
  bool WindowKey(int key, bool ctrl) override {
    if (ctrl ? key != 'F' : key != 0x74) return false;
    lvDetail.Clear();
    if (const QLProperty* row = lvResult.FocusedRow()) {
      for (const char* key : {"BUSNBR", "REVNAM", "TRSAMT"}) {
        QLProperty item;
        item["ITEM"] = key;
        item["VALUE"] = row->GetValue(key);
        lvDetail.AddRow(item);
      }
    }
    return true;
  }
};

// The business numbers of the rows as the view shows them, top down.
std::string ShownNumbers(const TQtListWidget& widget) {
  std::string out;
  QAbstractItemModel* shown = widget.Table()->model();
  for (int row = 0; row < shown->rowCount(); ++row)
    out += (out.empty() ? "" : " ") + shown->data(shown->index(row, 0)).toString().toStdString();
  return out;
}

// Remembers which rows a view asked to draw.
class CountingModel : public TQtListModel {
 public:
  using TQtListModel::TQtListModel;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (role == Qt::DisplayRole) rowsRead.insert(index.row());
    return TQtListModel::data(index, role);
  }
  mutable std::set<int> rowsRead;
};

// The text of a PDF file as pdftotext (poppler-utils) reads it, in UTF-8.
std::string PdfText(const std::filesystem::path& pdf) {
  const std::string command = "pdftotext -enc UTF-8 '" + pdf.string() + "' - 2>&1";
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command << ": " << text;
  return text;
}

class QtListTest : public QtWindowsTest {
 protected:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

TEST_F(QtListTest, TenThousandRowsAreReadOnlyWhereTheViewDrawsThem) {
  TQLListView list("lvPayments");
  SetUpList(list);
  QLPropertyVector rows;
  for (int i = 0; i < 10000; ++i) rows.push_back(Payment(i, i % 2 ? "美元" : "人民币", "1.25"));
  list.SetRows(rows);

  TQtListWidget widget(list, alive_);
  CountingModel counting(list, alive_);
  widget.Table()->setModel(&counting);
  widget.resize(800, 400);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));

  EXPECT_EQ(counting.rowCount(), 10000);
  EXPECT_EQ(counting.data(counting.index(9999, 1)).toString().toStdString(), "收款人9999");
  EXPECT_EQ(counting.headerData(3, Qt::Horizontal).toString().toStdString(), "金额");
  counting.rowsRead.clear();
  widget.Table()->scrollToBottom();
  QApplication::processEvents();
  widget.Table()->viewport()->repaint();
  // The rows on screen at the foot of the list were read, and no more than
  // a screenful of others.
  EXPECT_TRUE(counting.rowsRead.count(9999));
  EXPECT_LT(counting.rowsRead.size(), 100u);

  // Checking every row announces 10,000 changes; the totals line adds up
  // once and is exact per currency.
  list.CheckAll(true);
  QApplication::processEvents();
  std::string summary = widget.SummaryText().toStdString();
  EXPECT_NE(summary.find("共 10000 笔"), std::string::npos) << summary;
  EXPECT_NE(summary.find("人民币:5000/6,250.00"), std::string::npos) << summary;
  EXPECT_NE(summary.find("选中 10000 笔"), std::string::npos) << summary;
}

TEST_F(QtListTest, ChangesOfTheListReachTheViewInPlace) {
  TQLListView list("lvPayments");
  SetUpList(list);
  TQtListWidget widget(list, alive_);
  TQtListModel* model = widget.Model();
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);

  list.AddRow(Payment(1, "人民币", "10.00"));
  list.AddRow(Payment(2, "人民币", "20.00"));
  list.InsertRow(0, Payment(0, "美元", "5.00"));
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("100000"));
  list.SetCell(1, "REVNAM", Gbk("新名称"));
  EXPECT_EQ(model->data(model->index(1, 1)).toString().toStdString(), "新名称");
  // A highlighted row is drawn in red.
  EXPECT_FALSE(model->data(model->index(1, 1), Qt::ForegroundRole).isValid());
  list.SetHighlighted(1, true);
  EXPECT_EQ(model->data(model->index(1, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
  list.DeleteRow(2);
  ASSERT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->data(model->index(1, 0)).toString(), QStringLiteral("100001"));

  // The list's selection shows in the view, and the operator's in the list.
  list.SetItemIndex(1);
  EXPECT_EQ(widget.Table()->selectionModel()->selectedRows().value(0).row(), 1);
  int selected = -1;
  list.OnSelectItem = [&](TQLListView&, int row) { selected = row; };
  widget.Table()->selectRow(0);
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(selected, 0);

  // A check clicked in the view is the list's; the totals follow.
  EXPECT_TRUE(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(list.Checked(1));
  EXPECT_EQ(model->data(model->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
  QApplication::processEvents();
  std::string summary = widget.SummaryText().toStdString();
  EXPECT_NE(summary.find("共 2 笔 美元:1/5.00 人民币:1/10.00"), std::string::npos) << summary;
  EXPECT_NE(summary.find("选中 1 笔（笔数/金额） 人民币:1/10.00"), std::string::npos) << summary;

  // New columns: the view reads everything anew.
  list.SetColumns("REVNAM; TRSAMT");
  EXPECT_EQ(model->columnCount(), 2);
  list.Clear();
  EXPECT_EQ(model->rowCount(), 0);
}

// A closed window's view is deleted later than its window: until then Qt
// may still lay out its header or draw it. Once the window is gone the
// table must not read the list, which went with it.
TEST_F(QtListTest, AViewOutlivingItsWindowNeverReadsTheList) {
  auto list = std::make_unique<TQLListView>("lvPayments");
  SetUpList(*list);
  list->AddRow(Payment(1, "人民币", "10.00"));
  TQtListWidget widget(*list, alive_);
  TQtListModel* model = widget.Model();
  ASSERT_EQ(model->headerData(1, Qt::Horizontal).toString().toStdString(), "收款人");
  *alive_ = false;  // the window goes, and its list with it
  list.reset();
  // Qt's own numbering, not the caption the list held.
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("2"));
  EXPECT_FALSE(model->data(model->index(0, 1)).isValid());
  EXPECT_EQ(model->flags(model->index(0, 0)), Qt::NoItemFlags);
  EXPECT_FALSE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
  widget.Table()->horizontalHeader()->sizeHint();
  widget.Table()->resize(400, 200);
  QApplication::processEvents();
}

TEST_F(QtListTest, PopupActionsRunOnTheList) {
  TQLListView list("lvPayments");
  SetUpList(list);
  list.SetRows({Payment(1, "人民币", "10.00"), Payment(2, "人民币", "20.00")});
  TQtListWidget widget(list, alive_);

  std::unique_ptr<QMenu> menu = widget.PopupMenu();
  std::vector<std::string> entries;
  QAction* checkAll = nullptr;
  QAction* copySelected = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    entries.push_back(action->text().toStdString());
    if (action->text().startsWith(QStringLiteral("勾选全部"))) checkAll = action;
    if (action->text().startsWith(QStringLiteral("复制选中"))) copySelected = action;
  }
  ASSERT_EQ(entries.size(), TQLListView::PopupActions().size());
  EXPECT_EQ(entries[0], "复制选中记录(&C)");
  ASSERT_NE(checkAll, nullptr);
  ASSERT_NE(copySelected, nullptr);
  EXPECT_EQ(checkAll->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
  EXPECT_FALSE(copySelected->isEnabled());  // nothing selected yet

  checkAll->trigger();
  EXPECT_EQ(list.CheckedCount(), 2);

  widget.Table()->selectRow(1);
  menu = widget.PopupMenu();
  EXPECT_TRUE(copySelected->isEnabled());
  copySelected->trigger();
  std::string copied = QGuiApplication::clipboard()->text().toStdString();
  EXPECT_EQ(copied, "业务号\t收款人\t币种\t金额\r\n100002\t收款人2\t人民币\t20.00\r\n");
}

TEST_F(QtListTest, PrintingAListWritesAPdfWhereTheOperatorSays) {
  TQLListView list("lvPayments");
  SetUpList(list);
  list.SetRows({Payment(1, "人民币", "10.00"), Payment(2, "美元", "20.00")});
  TQtListWidget widget(list, alive_);
  const kvtest::TTempDir dir("kv-list-print");
  const std::filesystem::path pdf = dir / "kv-list-print.pdf";
  TQtFileRequest asked;
  windows_->FileAnswerer = [&](const TQtFileRequest& request) {
    asked = request;
    return QString::fromStdString(pdf.string());
  };

  EXPECT_TRUE(list.RunAction(TListAction::PrintAll));
  EXPECT_TRUE(asked.Save);
  EXPECT_EQ(asked.NameFilters, QStringList{QStringLiteral("PDF (*.pdf)")});
  EXPECT_TRUE(asked.FileName.endsWith(QStringLiteral("支付列表.pdf"))) << asked.FileName.toStdString();
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  // The printed rows are in the file's text, read back independently.
  const std::string text = PdfText(pdf);
  for (const char* cell : {"业务号", "收款人", "100001", "收款人1", "人民币", "10.00", "100002", "收款人2", "美元", "20.00"})
    EXPECT_NE(text.find(cell), std::string::npos) << cell << " not in\n" << text;
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Text.toStdString(), "已打印到 " + pdf.string());

  // Cancelled: nothing written, nothing said.
  windows_->FileAnswerer = [](const TQtFileRequest&) { return QString(); };
  list.RunAction(TListAction::PrintChecked);
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(QtListTest, AClickOnAHeaderSortsByValueAndTheListKeepsItsOrder) {
  TQLListView list("lvBatch");
  SetUpBatch(list);
  TQtListWidget widget(list, alive_);
  QAbstractItemModelTester tester(widget.Proxy(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(ShownNumbers(widget), "1 2 3 4 5 6");  // the list's order until a header is clicked

  struct {
    const char* key;
    Qt::SortOrder order;
    const char* shown;
  } cases[] = {
      // Exact amounts: 1,234.50 and 1234.5 are equal and keep the list's order;
      // the two largest differ in the 16th digit, beyond a double's reach.
      {"TRSAMT", Qt::AscendingOrder, "3 2 1 6 5 4"},
      {"TRSAMT", Qt::DescendingOrder, "4 5 6 1 2 3"},
      // Dates by date, whichever form.
      {"OPRDAT", Qt::AscendingOrder, "4 2 3 5 1 6"},
      // Chinese by pinyin (an, bai, bei, chen, zhang), digits first.
      {"REVNAM", Qt::AscendingOrder, "6 2 5 3 4 1"},
  };
  for (const auto& c : cases) {
    const int column = widget.ColumnOfKey(QString::fromLatin1(c.key));
    ASSERT_GE(column, 0) << c.key;
    // As the operator clicks the header: once ascending, again descending.
    QHeaderView* header = widget.Table()->horizontalHeader();
    header->setSortIndicator(column, c.order);
    EXPECT_EQ(ShownNumbers(widget), c.shown) << c.key << (c.order == Qt::AscendingOrder ? " ascending" : " descending");
  }

  // Only the display changed: the list and its model keep the module's rows.
  EXPECT_EQ(list.Row(0).GetValue("BUSNBR"), "1");
  EXPECT_EQ(widget.Model()->data(widget.Model()->index(5, 2)).toString(), QStringLiteral("1234.5"));
  const QModelIndex shownAmount = widget.Proxy()->index(widget.Proxy()->ViewRow(5), 2);
  EXPECT_EQ(shownAmount.data().toString(), QStringLiteral("1,234.50"));
  EXPECT_EQ(shownAmount.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(widget.Proxy()->index(widget.Proxy()->ViewRow(4), 2).data().toString(),
            QStringLiteral("19,999,999,999,999.92"));

  // A row the list adds takes its place in the order shown.
  QLProperty added;
  added["BUSNBR"] = "7";
  added["REVNAM"] = Gbk("阿");
  list.InsertRow(0, added);
  EXPECT_EQ(ShownNumbers(widget), "6 7 2 5 3 4 1");  // a before an
  // The sort indicator cleared: the list's own order again.
  widget.Table()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  EXPECT_EQ(ShownNumbers(widget), "7 1 2 3 4 5 6");
}

TEST_F(QtListTest, AmountsAreShownAndComparedExactly) {
  struct {
    const char* text;
    const char* shown;
  } shown[] = {{"1234.5", "1,234.50"}, {"-1234567.125", "-1,234,567.125"}, {"0.00", "0.00"},
               {"1,000", "1,000.00"},  {"abc", "abc"},                      {"", ""}};
  for (const auto& c : shown)
    EXPECT_EQ(TQtListProxy::DisplayAmount(QString::fromUtf8(c.text)).toStdString(), c.shown) << c.text;
  struct {
    const char* a;
    const char* b;
    int order;
  } compared[] = {{"1,234.50", "1234.5", 0},    {"-0.00", "0", 0},    {"-2", "-10", 1},
                  {"9.99", "10", -1},           {"x", "0.01", -1},     {"99999999999999.99", "99999999999999.98", 1}};
  for (const auto& c : compared)
    EXPECT_EQ(TQtListProxy::CompareAmounts(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.order)
        << c.a << " vs " << c.b;
}

TEST_F(QtListTest, TheFilterNarrowsTheRowsAsTheOperatorTypes) {
  TQLListView list("lvBatch");
  SetUpBatch(list);
  TQtListWidget widget(list, alive_);
  // An amount matches as the module holds it and as it is shown, narrowed
  // key by key.
  QTest::keyClicks(widget.FilterBox(), QStringLiteral("1,2"));
  EXPECT_EQ(ShownNumbers(widget), "1 6");
  QTest::keyClicks(widget.FilterBox(), QStringLiteral("34.5"));
  EXPECT_EQ(ShownNumbers(widget), "1 6");
  widget.FilterBox()->setText(QStringLiteral("北"));
  EXPECT_EQ(ShownNumbers(widget), "3");
  widget.FilterBox()->setText(QStringLiteral("2024-01"));
  EXPECT_EQ(ShownNumbers(widget), "5");
  // A hidden column is not searched.
  list.SetColumnVisible(1, false);
  widget.FilterBox()->setText(QStringLiteral("张"));
  EXPECT_EQ(ShownNumbers(widget), "");
  widget.FilterBox()->clear();
  EXPECT_EQ(ShownNumbers(widget), "1 2 3 4 5 6");
}

// The worst fault a sorted list can have: the operator acts on the row he
// sees and the window gets another. Every action goes to the list's row.
TEST_F(QtListTest, ARowActedOnAfterSortingAndFilteringIsTheListsRow) {
  TQLListView list("lvBatch");
  SetUpBatch(list);
  int selected = -2;
  int doubleClicked = -2;
  list.OnSelectItem = [&](TQLListView&, int row) { selected = row; };
  list.OnDblClick = [&](TQLListView& l) { doubleClicked = l.ItemIndex(); };
  TQtListWidget widget(list, alive_);
  widget.resize(700, 300);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  QTableView* table = widget.Table();
  table->sortByColumn(widget.ColumnOfKey(QStringLiteral("TRSAMT")), Qt::DescendingOrder);
  ASSERT_EQ(ShownNumbers(widget), "4 5 6 1 2 3");

  // A click on the top row selects the largest amount, the list's row 3.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
  EXPECT_EQ(list.ItemIndex(), 3);
  EXPECT_EQ(selected, 3);
  // Ctrl+C copies that row.
  table->setFocus();
  QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            "业务号\t收款人\t金额\t日期\r\n4\t陈\t19,999,999,999,999.93\t20231130\r\n");
  // A double-click on the second row acts on the list's row 4.
  const QPoint second = table->visualRect(table->model()->index(1, 1)).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(list.ItemIndex(), 4);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(doubleClicked, 4);
  // A check on the third row checks the list's row 5.
  QAbstractItemModel* shown = table->model();
  EXPECT_TRUE(shown->setData(shown->index(2, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(list.CheckedIndices(), std::vector<int>{5});

  // The list moving its focus shows on the row where it stands now.
  list.SetItemIndex(0);
  EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 3);

  // Filtered: the selected row hidden by the filter is no longer selected
  // in the list either, and the row left is the list's row 2.
  widget.FilterBox()->setText(QStringLiteral("安娜"));
  ASSERT_EQ(ShownNumbers(widget), "2");
  EXPECT_EQ(list.ItemIndex(), -1);
  table->selectRow(0);
  EXPECT_EQ(list.ItemIndex(), 1);
  // A row the list focuses behind the filter shows no selection.
  list.SetItemIndex(4);
  EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
}

TEST_F(QtListTest, AccountColumnsAreWideEnoughToRead) {
  TQLListView list("lvAccounts");
  list.SetColumns("REVACC; REVNAM", {Gbk("账号"), Gbk("户名")});
  QLProperty record;
  record["REVACC"] = "6222021234567890123456";
  record["REVNAM"] = Gbk("张三");
  list.AddRow(record);
  TQtListWidget widget(list, alive_);
  const int needed = widget.Table()->fontMetrics().horizontalAdvance(QStringLiteral("6222021234567890123456"));
  EXPECT_GE(widget.Table()->columnWidth(0), needed);
  // The window's own typing counts before the system's record keys.
  list.SetColumnType("REVNAM", ttCurrency);
  EXPECT_EQ(list.ColumnType(1), ttCurrency);
  list.SetColumns("REVNAM; REVACC");
  EXPECT_EQ(list.ColumnType(0), ttCurrency);
  EXPECT_EQ(list.ColumnType(1), ttAccountNo);
}

// F5 and Ctrl+F reach the window's own key handling from the list in Qt as
// in the scripted driver, and the details are those of the row the
// operator sees selected, however the list is sorted.
TEST_F(QtListTest, F5AndCtrlFShowTheSelectedRowsDetails) {
  TDetailFrm window;
  window.Show();
  TQtFormView* view = windows_->ViewOf(window);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  TQtListWidget* result = nullptr;
  TQtListWidget* detail = nullptr;
  for (QWidget* widget : view->findChildren<QWidget*>()) {
    if (auto* list = dynamic_cast<TQtListWidget*>(widget)) (widget->objectName() == "lvResult" ? result : detail) = list;
  }
  ASSERT_NE(result, nullptr);
  ASSERT_NE(detail, nullptr);
  QTableView* table = result->Table();
  table->sortByColumn(result->ColumnOfKey(QStringLiteral("TRSAMT")), Qt::DescendingOrder);

  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
  ASSERT_TRUE(table->hasFocus());
  QTest::keyClick(table, Qt::Key_F5);
  ASSERT_EQ(window.lvDetail.RowCount(), 3);
  EXPECT_EQ(window.lvDetail.Row(0).GetValue("VALUE"), "4");
  // On screen too: the detail table shows the rows.
  EXPECT_EQ(detail->Table()->model()->rowCount(), 3);
  EXPECT_EQ(detail->Table()->model()->index(1, 1).data().toString().toStdString(), "陈");

  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(1, 1)).center());
  QTest::keyClick(table, Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(window.lvDetail.RowCount(), 3);
  EXPECT_EQ(window.lvDetail.Row(0).GetValue("VALUE"), "5");
  window.Close();
  QApplication::processEvents();
}
