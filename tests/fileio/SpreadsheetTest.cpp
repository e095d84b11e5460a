// The spreadsheet library's readers and writers: round trips through our
// own writers, files written by other tools, hand-spelled .xlsx parts, and
// damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "core/CodePage.h"
#include "hostlibs/excel/Spreadsheet.h"
#include "hostlibs/excel/WorkbookBlock.h"
#include "hostlibs/excel/XlsReader.h"
#include "hostlibs/excel/XlsWriter.h"
#include "hostlibs/excel/XlsxReader.h"
#include "tests/fileio/FileTestSupport.h"

namespace {

using kvfile::TTempDir;

// Texts that must come back exactly: leading zeros, digits beyond a
// double's precision, amounts as typed, Chinese, the characters CSV and XML
// treat specially, blanks at the ends, and a text that looks like an OOXML
// escape.
std::vector<std::string> TrickyCells() {
  std::string longChinese;  // the longest cell an .xls file takes
  for (int i = 0; i < 4000; ++i) longChinese += "汉";
  return {"0012345678901234", "6225880012345678901", "1234.50", "招商银行深圳分行", "O'Brien \"Ltd\", Co",
          "line1\r\nline2", "a\nb", "tab\there", "  padded  ", " ", "_x0041_ stays", "<&>", longChinese};
}

TWorkbook TrickyBook() {
  TWorkbook book;
  TSheet data;
  data.Name = "批量支付";
  data.ColumnWidths = {6, 22};
  data.Rows.push_back({"序号", "值"});
  int n = 1;
  for (const std::string& cell : TrickyCells()) data.Rows.push_back({std::to_string(n++), cell});
  data.Rows.push_back({"", "", "C only"});  // empty cells before a filled one
  book.Sheets.push_back(data);
  TSheet head;
  head.Name = "HEADER";
  head.Hidden = true;
  head.Rows = {{"VERSION", "2.0"}, {"TYPE", "PAYLIST"}};
  book.Sheets.push_back(head);
  return book;
}

TEST(Spreadsheet, OurWritersAndReadersKeepEveryCellExactly) {
  TTempDir dir;
  TWorkbook book = TrickyBook();
  for (const char* name : {"book.xls", "book.xlsx", "BOOK.XLS"}) {
    SCOPED_TRACE(name);
    WriteSpreadsheetGbk(dir / name, book);
    TWorkbook back = ReadSpreadsheetGbk(dir / name);
    ASSERT_EQ(back.Sheets.size(), 2u);
    for (size_t s = 0; s < 2; ++s) {
      EXPECT_EQ(back.Sheets[s].Name, book.Sheets[s].Name);
      ASSERT_EQ(back.Sheets[s].Rows.size(), book.Sheets[s].Rows.size());
      for (size_t r = 0; r < book.Sheets[s].Rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(back.Sheets[s].Rows[r], book.Sheets[s].Rows[r]);
      }
    }
  }
  // FreeXL does not tell hidden sheets; the .xlsx reader does.
  EXPECT_TRUE(ReadSpreadsheetGbk(dir / "book.xlsx").Sheets[1].Hidden);

  // A longer cell: .xlsx holds it, .xls refuses it rather than write what
  // would not read back whole.
  book.Sheets[0].Rows[1][1] = std::string(30000, 'a') + "汉_x000D_";
  WriteSpreadsheetGbk(dir / "long.xlsx", book);
  EXPECT_EQ(ReadSpreadsheetGbk(dir / "long.xlsx").Sheets[0].Rows[1][1], book.Sheets[0].Rows[1][1]);
  EXPECT_THROW(WriteSpreadsheetGbk(dir / "long.xls", book), std::runtime_error);
}

// The payee account of the first row was stored as a number: openpyxl and
// the 97-2003 format keep its 16 digits, LibreOffice's .xlsx only 15 (why
// our writers store every cell as text).
struct TFixture {
  const char* Name;
  const char* StoredAccount;
};
constexpr TFixture kFixtures[] = {{"payments-openpyxl.xlsx", "6225880012345678"},
                                  {"payments-libreoffice.xlsx", "6225880012345680"},
                                  {"payments-libreoffice.xls", "6225880012345678"}};

TEST(Spreadsheet, ReadsTheFixturesOtherToolsWrote) {
  for (const TFixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.Name);
    TWorkbook book = ReadSpreadsheetGbk(kvfile::Fixture(fixture.Name));
    ASSERT_EQ(book.Sheets.size(), 2u);
    const TSheet& data = book.Sheets[0];
    EXPECT_EQ(data.Name, "批量支付");
    ASSERT_GE(data.Rows.size(), 4u);
    EXPECT_EQ(data.Rows[0][8], "REVBNK");
    EXPECT_EQ(data.Rows[1][2], "0012345678901234");   // text with leading zeros
    EXPECT_EQ(data.Rows[1][4], "1234.50");            // an amount typed as text
    EXPECT_EQ(data.Rows[1][6], fixture.StoredAccount);
    EXPECT_EQ(data.Rows[2][4], "99.9");
    EXPECT_EQ(data.Rows[2][5], "工资\n补发");
    EXPECT_EQ(data.Rows[2][7], "O'Brien \"Ltd\", Co");
    EXPECT_EQ(data.Rows[3][4], "1000000");
    EXPECT_EQ(data.Rows[3][6], "44050100000000000001");
    EXPECT_EQ(data.Rows[3][7], "深圳市某某科技有限公司");
    const TSheet& head = book.Sheets[1];
    EXPECT_EQ(head.Name, "HEADER");
    ASSERT_GE(head.Rows.size(), 2u);
    EXPECT_EQ(head.Rows[0], (std::vector<std::string>{"VERSION", "2.0"}));
  }
}

// Parts as other writers spell them: rich and phonetic runs in shared
// strings, inline strings, cells and rows without references, booleans,
// cached formula results, escapes, prefixed element names, a workbook
// found through the package relationships under another name.
TEST(Spreadsheet, XlsxReaderTakesEveryCellForm) {
  TTempDir dir;
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  kvfile::WriteZip(
      dir / "forms.xlsx",
      {{"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" + rels + "officeDocument\" Target=\"book/main.xml\"/>"
                       "</Relationships>"},
       {"book/main.xml", "<workbook " + ns + "><sheets><sheet name=\"S1\" sheetId=\"1\" r:id=\"a\"/>"
                         "<sheet name=\"S2\" sheetId=\"2\" state=\"hidden\" r:id=\"b\"/></sheets></workbook>"},
       {"book/_rels/main.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"a\" Type=\"" + rels + "worksheet\" Target=\"sheets/one.xml\"/>"
        "<Relationship Id=\"b\" Type=\"" + rels + "worksheet\" Target=\"/book/sheets/two.xml\"/>"
        "<Relationship Id=\"s\" Type=\"" + rels + "sharedStrings\" Target=\"strings.xml\"/></Relationships>"},
       {"book/strings.xml", "<sst " + ns + "><si><t xml:space=\"preserve\"> plain </t></si>"
                            "<si><r><t>Rich</t></r><r><rPr><b/></rPr><t>Text</t></r><rPh><t>ignored</t></rPh></si>"
                            "<si><t>a_x000D_b</t></si></sst>"},
       {"book/sheets/one.xml",
        "<worksheet " + ns + "><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
        "<row><c t=\"inlineStr\"><is><t>inline</t></is></c><c t=\"b\"><v>1</v></c><c><v>007</v></c>"
        "<c t=\"str\"><f>A1&amp;\"x\"</f><v>cached</v></c><c t=\"s\"><v>2</v></c></row>"
        "<row r=\"5\"><c r=\"B5\"><v>1.5E+16</v></c></row>"
        "</sheetData></worksheet>"},
       {"book/sheets/two.xml",
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>prefixed</x:t></x:is></x:c></x:row>"
        "</x:sheetData></x:worksheet>"}});
  TWorkbook book = ReadXlsx(dir / "forms.xlsx");
  ASSERT_EQ(book.Sheets.size(), 2u);
  const auto& rows = book.Sheets[0].Rows;
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{" plain ", "", "RichText"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"inline", "TRUE", "007", "cached", "a\rb"}));
  EXPECT_TRUE(rows[2].empty() && rows[3].empty());
  EXPECT_EQ(rows[4], (std::vector<std::string>{"", "1.5E+16"}));
  EXPECT_TRUE(book.Sheets[1].Hidden);
  EXPECT_EQ(book.Sheets[1].Rows[0][0], "prefixed");
}

TEST(Spreadsheet, DamagedFilesFailWithTheirReason) {
  TTempDir dir;
  WriteSpreadsheetGbk(dir / "good.xlsx", TrickyBook());
  WriteSpreadsheetGbk(dir / "good.xls", TrickyBook());
  std::string xlsx = kvfile::ReadBytes(dir / "good.xlsx");
  std::string xls = kvfile::ReadBytes(dir / "good.xls");
  std::string flipped = xlsx;
  flipped[flipped.size() / 3] = static_cast<char>(flipped[flipped.size() / 3] ^ 0x55);
  std::string badSector = xls;
  badSector[0x30] = '\x7F';  // the directory's first sector, far beyond the file
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"cut.xlsx", xlsx.substr(0, xlsx.size() / 2), "zip"},
      {"changed.xlsx", flipped, ""},
      {"cut.xls", xls.substr(0, 1024), ""},
      {"bad-directory.xls", badSector, ""},
      {"text.xls", "REFNBR,TRSAMT\r\n1,2\r\n", "not a spreadsheet"},
      {"empty.xlsx", "", "not a spreadsheet"},
      {"zip-without-workbook.xlsx", "", "no workbook part"},
  };
  kvfile::WriteZip(dir / "zip-without-workbook.xlsx", {{"hello.txt", "hi"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) != "zip-without-workbook.xlsx") kvfile::WriteBytes(dir / c.name, c.bytes);
    try {
      ReadSpreadsheetGbk(dir / c.name);
      ADD_FAILURE() << "read without complaint";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(ReadSpreadsheetGbk(dir / "missing.xls"), std::runtime_error);
}

TEST(Spreadsheet, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  TTempDir dir;
  WriteSpreadsheetGbk(dir / "list.xls", TrickyBook());
  WriteSpreadsheetGbk(dir / "list.xlsx", TrickyBook());
  std::string before = kvfile::ReadBytes(dir / "list.xls");
  TWorkbook tooLong = TrickyBook();
  tooLong.Sheets[0].Rows.resize(kMaxSheetRows + 1);
  TWorkbook badName = TrickyBook();
  badName.Sheets[0].Name = "a/b";
  TWorkbook twice = TrickyBook();
  twice.Sheets[1].Name = "批量支付";
  for (const TWorkbook* book : {&tooLong, &badName, &twice}) {
    EXPECT_THROW(WriteSpreadsheetGbk(dir / "list.xls", *book), std::runtime_error);
  }
  EXPECT_THROW(WriteSpreadsheetGbk(dir / "list.xlsx", badName), std::runtime_error);
  EXPECT_EQ(kvfile::ReadBytes(dir / "list.xls"), before);
  EXPECT_NO_THROW(ReadSpreadsheetGbk(dir / "list.xlsx"));
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2u);
  EXPECT_THROW(WriteSpreadsheetGbk(dir / "no-folder/list.xls", TrickyBook()), std::runtime_error);
}

// More than 109 allocation-table sectors (about 7 MB) need the extra
// sectors that list them, and a shared string table this size runs through
// thousands of continuation records.
TEST(Spreadsheet, LargeXlsReadsBackThroughFreeXl) {
  TTempDir dir;
  TWorkbook book;
  TSheet sheet;
  sheet.Name = "big";
  for (int r = 0; r < 60000; ++r) {
    std::string n = std::to_string(r);
    sheet.Rows.push_back({"account-" + n + "-" + std::string(40, 'x'), "amount " + n + ".50",
                          "\xE6\xB1\x89" + n + "\xE5\xAD\x97" + std::string(30, 'y')});
  }
  book.Sheets.push_back(sheet);
  std::string bytes = BuildXls(book);
  ASSERT_GT(bytes.size(), 109u * 128u * 512u);
  kvfile::WriteBytes(dir / "big.xls", bytes);
  TWorkbook back = ReadXls(dir / "big.xls");
  ASSERT_EQ(back.Sheets.size(), 1u);
  ASSERT_EQ(back.Sheets[0].Rows.size(), sheet.Rows.size());
  for (size_t r : {size_t{0}, size_t{1}, size_t{12345}, size_t{59999}}) EXPECT_EQ(back.Sheets[0].Rows[r], sheet.Rows[r]);
  EXPECT_TRUE(back.Sheets[0].Rows == sheet.Rows);
}

TEST(Spreadsheet, NumbersReadAsTheShortestTextWithoutExponent) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0, "0"}, {-0.0, "0"}, {99.9, "99.9"}, {1234.5, "1234.5"}, {6225880012345678, "6225880012345678"},
               {1e16, "10000000000000000"}, {-12.25, "-12.25"}, {0.1 + 0.2, "0.30000000000000004"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberText(c.value), c.text);
  }
  struct Stored {
    const char* stored;
    const char* read;
  } stored[] = {{"99.900000000000006", "99.9"},      {"1234.5699999999999", "1234.57"},
                {"-0.30000000000000004", "-0.30000000000000004"}, {"6225880012345678", "6225880012345678"},
                {"007", "007"},                      {"1.5E+16", "1.5E+16"},
                {"12345678901234567890", "12345678901234567890"}};
  for (const Stored& s : stored) {
    SCOPED_TRACE(s.stored);
    EXPECT_EQ(NumericCellText(s.stored), s.read);
  }
}

// What an independent reader (openpyxl for .xlsx, xlrd for .xls; Debian's
// python3 packages) sees in each cell of the first sheet's second column:
// "number VALUE FORMAT" or "text VALUE", one line per row.
std::string CellsAsOtherToolsSeeThem(const std::string& path) {
  const std::string xlsx =
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "for row in ws.iter_rows(min_col=2,max_col=2):\n"
      " c=row[0]\n"
      " print(('number %r %s'%(float(c.value),c.number_format)) if isinstance(c.value,(int,float)) else 'text '+str(c.value))\n";
  const std::string xls =
      "import xlrd,sys\n"
      "b=xlrd.open_workbook(sys.argv[1],formatting_info=True)\n"
      "ws=b.sheet_by_index(0)\n"
      "for r in range(ws.nrows):\n"
      " c=ws.cell(r,1)\n"
      " print(('number %r %s'%(c.value,b.format_map[b.xf_list[c.xf_index].format_key].format_str)) if c.ctype==xlrd.XL_CELL_NUMBER else 'text '+str(c.value))\n";
  const bool isXlsx = path.size() > 5 && path.substr(path.size() - 5) == ".xlsx";
  const std::string script = path + ".py";
  kvfile::WriteBytes(script, isXlsx ? xlsx : xls);
  std::string output;
  if (std::FILE* pipe = ::popen(("/usr/bin/python3 " + script + " " + path + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
  }
  return output;
}

TEST(Spreadsheet, AmountColumnsAreNumbersWithTwoDecimalsAndEverythingElseStaysText) {
  TTempDir dir;
  TWorkbook book;
  TSheet data;
  data.Name = "批量支付";
  data.AmountColumns = {false, true};
  // Only plain amounts become numbers: a grouped, a three-decimal, a
  // too-long or a non-numeric text stays text as written.
  data.Rows = {{"付款账号", "金额"},     {"0012345678901234", "1234.50"}, {"0755", "-0.05"},
               {"1", "99999999999.99"}, {"2", "12"},                     {"3", "1,234.00"},
               {"4", "1.234"},          {"5", "9999999999999999.99"},     {"6", "壹佰元"}};
  book.Sheets.push_back(data);
  const std::string expected =
      "text 金额\n"
      "number 1234.5 0.00\n"
      "number -0.05 0.00\n"
      "number 99999999999.99 0.00\n"
      "number 12.0 0.00\n"
      "text 1,234.00\n"
      "text 1.234\n"
      "text 9999999999999999.99\n"
      "text 壹佰元\n";
  for (const char* name : {"amounts.xlsx", "amounts.xls"}) {
    SCOPED_TRACE(name);
    WriteSpreadsheetGbk(dir / name, book);
    EXPECT_EQ(std::string(Utf8ToGbk(CellsAsOtherToolsSeeThem(dir / name))), expected);
    // Our own reader gives each amount back as the same value, the
    // account number with its leading zeros.
    TWorkbook back = ReadSpreadsheetGbk(dir / name);
    ASSERT_EQ(back.Sheets[0].Rows.size(), data.Rows.size());
    EXPECT_EQ(back.Sheets[0].Rows[1], (std::vector<std::string>{"0012345678901234", "1234.5"}));
    EXPECT_EQ(back.Sheets[0].Rows[2][1], "-0.05");
    EXPECT_EQ(back.Sheets[0].Rows[3][1], "99999999999.99");
    EXPECT_EQ(back.Sheets[0].Rows[5][1], "1,234.00");
  }
  // The flags cross the library's entries with the workbook.
  EXPECT_EQ(DecodeWorkbook(EncodeWorkbook(book)).Sheets[0].AmountColumns, data.AmountColumns);
}

TEST(Spreadsheet, WorkbookBlockRefusesDamage) {
  std::string block = EncodeWorkbook(TrickyBook());
  EXPECT_EQ(EncodeWorkbook(DecodeWorkbook(block)), block);
  for (size_t cut : {size_t{0}, size_t{4}, size_t{12}, block.size() / 2, block.size() - 1}) {
    SCOPED_TRACE(cut);
    EXPECT_THROW(DecodeWorkbook(block.substr(0, cut)), std::runtime_error);
  }
  EXPECT_THROW(DecodeWorkbook(block + "x"), std::runtime_error);
  std::string hugeCount = block;
  hugeCount[5] = '\xFF';
  hugeCount[8] = '\x7F';  // claims two billion sheets
  EXPECT_THROW(DecodeWorkbook(hugeCount), std::runtime_error);
}

}  // namespace
