// Lists on screen: the table model over a list view (10,000 rows, checks,
// changes in place), the totals line and the pop-up actions.
#include <QAbstractItemModelTester>
#include <QBrush>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "controls/ListView.h"
#include "tests/support/TempDir.h"
#include "tests/ui/QtTestSupport.h"
#include "ui/qt/QtListModel.h"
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
