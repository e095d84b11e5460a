// The HTML list printer without a screen: the page it builds from a printed
// list's packet, the charset named by the operator's code page, the header
// and row parts of the template, and the templates it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/TException.h"
#include "print/ListPrinter.h"
#include "tests/support/TempDir.h"

namespace {

// Returns the Message of a TException thrown by fn, or an empty string if nothing was thrown, so
// refusals can be compared by text; other exception types propagate.
QLString RaisedBy(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const TException& e) {
    return e.Message;
  }
  return QLString();
}

// Two records feed the list; the second account holds "<b>" to check that values are escaped. Its
// fields have left and right alignment with no-wrap, and the DESC fields carry captions.
QLIniPlus Packet() {
  QLIniPlus p;
  p.FromString(
      "[CONFIG]\r\nTITLE=对外支付 ;SECID=lvResult ;PRTTIM=2026-12-14 10:00:00\r\n"
      "[DESC]\r\nCLTNAM=科维集团 ;USRNAM=张伟\r\n"
      "[DESC_FIELDS]\r\nFIELD=CLTNAM ;CAPTION=单位\r\nFIELD=USRNAM ;CAPTION=操作员\r\n"
      "[RECORDS_FIELDS]\r\nFIELD=REVACC ;CAPTION=对方账号 ;ALIGN=L ;NOWRAP=Y\r\nFIELD=TRSAMT ;CAPTION=金额 ;ALIGN=R ;NOWRAP=Y\r\n"
      "[RECORDS]\r\nREVACC=6222020200112233 ;TRSAMT=1,234.50\r\nREVACC=6222<b> ;TRSAMT=2.00\r\n"
      "[FOOTINF]\r\nFOOT=共 2 笔\r\n");
  return p;
}

// Only Format and RecordPerPage are set; the other template fields keep their defaults.
TListTemplate Template(const char* format, int perPage = 0) {
  TListTemplate tpl;
  tpl.Format = format;
  tpl.RecordPerPage = perPage;
  return tpl;
}

TEST(ListPrinterTest, PageFillsTheTemplateWithHeaderRowsAndFooter) {
  // <%VP%>…<%VP:END%> is the part repeated for each record, with <%ROW%> and field tokens such as
  // <%REVACC%> filled from the record. Code page 936 selects gb2312.
  const QLString page = BuildListPage(
      Packet(), Template("<%TITLE%>|<%DESC%>|<%HEAD%>|<%VP%>[<%ROW%>](<%REVACC%>)<%VP:END%>|<%FOOT%>"), 936);
  EXPECT_EQ(page.find("<html><head><title></title><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"),
            0u);
  EXPECT_NE(page.find("</head><body leftmargin=\"30\">对外支付|"), std::string::npos);
  EXPECT_NE(page.find("<table><tr><td><b>单位:</b><u>科维集团</u></td><td><b>操作员:</b><u>张伟</u></td></tr></table>"),
            std::string::npos);
  EXPECT_NE(page.find("<th>对方账号</th><th>金额</th>"), std::string::npos);
  // ALIGN=R adds align="right", NOWRAP=Y adds nowrap, and ALIGN=L adds no attribute.
  EXPECT_NE(page.find("[<td nowrap>6222020200112233</td><td align=\"right\" nowrap>1,234.50</td>](6222020200112233)"),
            std::string::npos);
  // Values are text, never markup.
  EXPECT_NE(page.find("(6222&lt;b&gt;)"), std::string::npos);
  EXPECT_NE(page.find("|共 2 笔</body></html>"), std::string::npos);
}

TEST(ListPrinterTest, CharsetFollowsTheOperatorsCodePage) {
  // 437 is neither Chinese code page, so the page declares UTF-8.
  for (const auto& [codePage, charset] : {std::pair{936, "gb2312"}, {950, "big5"}, {437, "UTF-8"}}) {
    SCOPED_TRACE(codePage);
    EXPECT_NE(BuildListPage(Packet(), Template("<%VP%><%VP:END%>"), codePage).find(std::string("charset=") + charset),
              std::string::npos);
  }
}

TEST(ListPrinterTest, EveryRecordPerPageRowsANewPageBegins) {
  // With one record per page, the first record is followed by an empty footer and a page break.
  // Find equalling rfind proves exactly one break, so none comes after the last page.
  const QLString page = BuildListPage(Packet(), Template("<%VP%><%REVACC%>;<%VP:END%>{<%FOOT%>}", 1), 936);
  const std::string breakText = "<STYLE> P {page-break-before: always} </STYLE><P";
  EXPECT_NE(page.find("6222020200112233;{}" + breakText), std::string::npos) << page;
  // The footer on the last page only.
  EXPECT_NE(page.find("6222&lt;b&gt;;{共 2 笔}"), std::string::npos) << page;
  EXPECT_EQ(page.find(breakText), page.rfind(breakText));
}

TEST(ListPrinterTest, TemplateThatCannotBeParsedIsRefused) {
  // These cover a template with no repeated part, a start without an end, and an end before its
  // start.
  for (const char* bad : {"<table><tr><%ROW%></tr></table>", "<%VP%><%ROW%>", "<%VP:END%><%ROW%><%VP%>"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(std::string(RaisedBy([&] { BuildListPage(Packet(), Template(bad), 936); })), "模版文件格式错误!");
  }
  kvtest::TTempDir dir;
  auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; };
  write("ListPrint.html", "<%VP%><%ROW%><%VP:END%>");
  write("list.css", "td { color: black; }");
  // The shared "_ListPrint.ini" gives the template file, a CSS file whose text is loaded into Css,
  // and the page size.
  write("_ListPrint.ini", "_format=ListPrint.html\r\n_cssfile=list.css\r\n_RecordPerPage=10\r\n");
  const TListTemplate tpl = LoadListTemplate(dir.Path(), "lvResult");
  EXPECT_EQ(tpl.RecordPerPage, 10);
  EXPECT_EQ(std::string(tpl.Css), "td { color: black; }");
  // A list's own configuration wins; one naming a file outside the folder is refused.
  write("lvResult.ini", "_format=../ListPrint.html\r\n");
  EXPECT_EQ(std::string(RaisedBy([&] { LoadListTemplate(dir.Path(), "lvResult"); })), "模版文件格式错误!");
  write("lvResult.ini", "_format=ListPrint.html\r\n_RecordPerPage=x\r\n");
  EXPECT_EQ(std::string(RaisedBy([&] { LoadListTemplate(dir.Path(), "lvResult"); })), "模版文件格式错误!");
  std::filesystem::remove(dir / "_ListPrint.ini");
  EXPECT_EQ(std::string(RaisedBy([&] { LoadListTemplate(dir.Path(), "other"); })), "模版文件格式错误!");
}

}  // namespace
