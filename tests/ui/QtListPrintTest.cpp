// A printed list as the counter prints it: the module's list printer fills
// the installation's template, the Qt window system lays the page out and
// writes the PDF, read back with pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls/ListView.h"
#include "core/TException.h"
#include "print/ListPrinter.h"
#include "tests/support/PdfText.h"
#include "tests/support/TempDir.h"
#include "tests/ui/QtTestSupport.h"
#include "ui/qt/QtWindowSystem.h"

namespace {

// A list of `n` payments, half in Renminbi, half in US dollars.
void FillList(TQLListView& list, int n) {
  list.Title = Gbk("对外支付清单");
  list.SetColumns("REVACC; REVNAM; C_CCYNBR; TRSAMT", {Gbk("对方账号"), Gbk("对方户名"), Gbk("币种"), Gbk("金额")});
  list.SetSummary("TRSAMT", "C_CCYNBR");
  QLPropertyVector rows;
  for (int i = 0; i < n; ++i) {
    QLProperty r;
    r["REVACC"] = "62220202001122" + std::to_string(10 + i);
    r["REVNAM"] = Gbk("深圳市华南贸易有限公司");
    r["C_CCYNBR"] = i % 2 ? Gbk("美元") : Gbk("人民币");
    r["TRSAMT"] = "100.00";
    rows.push_back(r);
  }
  list.SetRows(rows);
}

TListTemplate Template(int perPage) {
  TListTemplate tpl;
  tpl.Format = "<h3><%TITLE%></h3><%DESC%><table border=\"1\"><tr><%HEAD%></tr><%VP%><tr><%ROW%></tr><%VP:END%></table>"
               "<div><%FOOT%></div>";
  tpl.RecordPerPage = perPage;
  return tpl;
}

}  // namespace

class QtListPrintTest : public QtWindowsTest {};

TEST_F(QtListPrintTest, TwentyFiveRowsTenAPagePrintOnThreePagesWithTotalsAndWholeAccounts) {
  TQLListView list("lvPayments");
  FillList(list, 25);
  const QLIniPlus packet = ListPacket(list, list.PrintRows(false));
  const QLString page = BuildListPage(packet, Template(10), 936);
  kvtest::TTempDir dir;
  const std::string pdf = dir / "list.pdf";
  ASSERT_TRUE(TQtWindowSystem::PrintHtmlToPdf(QStringLiteral("list"), ToQt(page), QString::fromStdString(pdf)));
  EXPECT_EQ(kvtest::PdfPages(pdf), 3);

  std::string text = kvtest::PdfText(pdf);
  // pdftotext closes up the blanks between Chinese words.
  std::erase(text, ' ');
  EXPECT_NE(text.find("第3页共3页"), std::string::npos) << text;
  // Every account whole on its line.
  for (int i = 0; i < 25; ++i) EXPECT_NE(text.find("62220202001122" + std::to_string(10 + i)), std::string::npos) << i;
  // The totals per currency, once, on the last page.
  EXPECT_NE(text.find("人民币:13/1,300.00"), std::string::npos) << text;
  EXPECT_NE(text.find("美元:12/1,200.00"), std::string::npos) << text;
  EXPECT_EQ(text.find("人民币:13/1,300.00"), text.rfind("人民币:13/1,300.00"));
  const size_t lastPage = text.find("第2页共3页");
  ASSERT_NE(lastPage, std::string::npos);
  EXPECT_GT(text.find("人民币:13/1,300.00"), lastPage);

  // Without a page size the list is one page long as far as it goes.
  const QLString whole = BuildListPage(packet, Template(0), 936);
  EXPECT_EQ(whole.find("page-break-before"), std::string::npos);
}
