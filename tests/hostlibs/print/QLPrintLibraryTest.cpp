// The reference print library through the module's print wrapper: a
// voucher drawn into a PDF with its fields where the layout puts them, the
// layouts of a section, refusals that write nothing, the positions the
// operator adjusts without a screen, and a library lacking its entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/CodePage.h"
#include "core/TException.h"
#include "platform/Library.h"
#include "session/PrintWrapper.h"
#include "tests/support/PdfText.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Texts as pdftotext gives them (UTF-8); other literals are GBK, as the
// module hands them to the library.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Returns the message of a TException that fn throws, or an empty string if nothing is thrown;
// other exceptions pass through.
QLString RaisedBy(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const TException& e) {
    return e.Message;
  }
  return QLString();
}

class QLPrintLibraryTest : public ::testing::Test {
 protected:
  // Layout files are copied from the source tree into a temporary Print folder, so adjustments
  // write only to copies. PDFs go to Temp, and the adjust file sits beside them.
  void SetUp() override {
    layouts_ = dir_ / "Print";
    out_ = dir_ / "Temp";
    fs::create_directories(layouts_);
    for (const auto& entry : fs::directory_iterator(fs::path(std::getenv("KV_SOURCE_DIR")) / "data/print"))
      if (entry.path().extension() == ".ini") fs::copy_file(entry.path(), fs::path(layouts_) / entry.path().filename());
    std::string error;
    handle_ = LoadLibraryFile(KV_QLPRINT_LIBRARY, error);
    ASSERT_NE(handle_, nullptr) << error;
    print_ = std::make_unique<TQLPrint>(handle_);
    QLProperty settings;
    settings["LAYOUTDIR"] = layouts_;
    settings["OUTDIR"] = out_;
    settings["ADJUSTFILE"] = dir_ / "adjust.txt";
    // InitPrint receives all three locations before any print call.
    print_->InitPrint(settings);
  }

  // PRNTYP chooses the layout inside the section passed to NestingPrint; the other keys are fields
  // that layout places.
  static QLProperty Cheque() {
    QLProperty d;
    d["BUSNBR"] = "261214000007";
    d["PRNTYP"] = "QOR_CHECK";
    d["RECNAM"] = "深圳市华强电子有限公司";
    d["PAYACC"] = "755912345610101";
    d["TRSAMT2"] = "壹仟贰佰叁拾肆元伍角整";
    d["TRSAMT3"] = "￥1,234.50";
    d["PRTDAT2"] = "贰零贰陆年拾贰月拾肆日";
    return d;
  }

  // The printer status keeps the path of the most recent PDF under LASTFILE.
  fs::path LastPdf() const { return std::string(print_->GetPrinterStatus().GetValue("LASTFILE")); }

  kvtest::TTempDir dir_;
  std::string layouts_, out_;
  void* handle_ = nullptr;
  std::unique_ptr<TQLPrint> print_;
};

TEST_F(QLPrintLibraryTest, ChequeIsWrittenAsAPdfWithItsFieldsAtTheLayoutsPlaces) {
  print_->NestingPrint(Cheque(), "AP_CHECKBILL");
  const QLProperty status = print_->GetPrinterStatus();
  EXPECT_EQ(std::string(status.GetValue("OUTPUT")), "PDF");
  const fs::path pdf = LastPdf();
  ASSERT_TRUE(fs::exists(pdf)) << pdf;
  EXPECT_EQ(pdf.parent_path(), fs::path(out_));
  // rfind at position 0 is a prefix check: the name must begin with the section, then BUSNBR, then
  // an underscore.
  EXPECT_EQ(pdf.filename().string().rfind("AP_CHECKBILL_261214000007_", 0), 0u) << pdf;
  EXPECT_EQ(kvtest::PdfPages(pdf), 1);

  const std::string text = kvtest::PdfText(pdf);
  EXPECT_NE(text.find(U8(u8"壹仟贰佰叁拾肆元伍角整")), std::string::npos) << text;
  EXPECT_NE(text.find(U8(u8"深圳市华强电子有限公司")), std::string::npos) << text;
  // QOR_CHECK: the payee at 78, 19 mm (and on the stub at 4, 24 mm), the
  // amount in words at 88, 29 mm, the account at 175, 19 mm.
  const std::vector<kvtest::TPdfWord> words = kvtest::PdfWords(pdf);
  struct Place {
    std::string text;
    double x, y, h;
  };
  // Left must be within 1.5 mm of x, and the word's top and bottom must fall inside the band y to
  // y+h, with 0.5 mm to spare.
  for (const Place& p : {Place{U8(u8"壹仟贰佰"), 88, 29, 8}, Place{"755912345610101", 175, 19, 7}}) {
    SCOPED_TRACE(p.text);
    const kvtest::TPdfWord* w = kvtest::FindWord(words, p.text);
    ASSERT_NE(w, nullptr) << text;
    EXPECT_NEAR(w->Left, p.x, 1.5);
    EXPECT_GE(w->Top, p.y - 0.5);
    EXPECT_LE(w->Bottom, p.y + p.h + 0.5);
  }
  int payees = 0;
  // Counting words that hold part of the payee's name checks both placements and rules out a
  // third.
  for (const kvtest::TPdfWord& w : words) payees += w.Text.find(U8(u8"华强")) != std::string::npos;
  EXPECT_EQ(payees, 2);
}

TEST_F(QLPrintLibraryTest, SectionListsItsLayoutsAndRefusalsWriteNothing) {
  // The section holds two layouts, with the cheque layout used above listed first.
  const QLPropertyVector layouts = print_->GetAllSubReps("AP_CHECKBILL");
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(std::string(layouts[0].GetValue("SECTION")), "QOR_CHECK");
  // DESCRIPT comes back in GBK and is converted before comparing.
  EXPECT_EQ(GbkToUtf8(layouts[0].GetValue("DESCRIPT")), U8(u8"启明银行转账支票"));
  EXPECT_EQ(std::string(layouts[1].GetValue("SECTION")), "ICB_CHECK");

  QLProperty unknown = Cheque();
  unknown["PRNTYP"] = "BOC_TT";
  // An unknown layout type is refused with a message naming it.
  EXPECT_NE(std::string(RaisedBy([&] { print_->NestingPrint(unknown, "AP_CHECKBILL"); })).find("BOC_TT"),
            std::string::npos);
  // A section that is no name of the layout folder is refused as unknown.
  EXPECT_NE(RaisedBy([&] { print_->NestingPrint(Cheque(), "../Print/AP_CHECKBILL"); }), "");
  EXPECT_NE(RaisedBy([&] { print_->GetAllSubReps("AP_NONE"); }), "");
  // None of the refusals leaves a file in the output folder.
  EXPECT_FALSE(fs::exists(out_) && !fs::is_empty(out_));
}

TEST_F(QLPrintLibraryTest, AdjustedPositionsAreSavedAndABadLineChangesNothing) {
  const std::string file = std::string(layouts_) + "/AP_CHECKBILL.ini";
  // Besides moving TRSAMT2, the file names a layout outside this section, and that line does not
  // make the call fail.
  std::ofstream(dir_ / "adjust.txt") << "; the operator's positions\nQOR_CHECK.TRSAMT2=95.5,31\nBOC_TT.RECNAM=1,1\n";
  print_->AdjustNestingPos("AP_CHECKBILL");
  const QLPropertyVector fields = print_->GetCustomFields("AP_CHECKBILL", "QOR_CHECK");
  bool found = false;
  for (const QLProperty& f : fields)
    if (f.GetValue("FIELD") == "TRSAMT2") {
      found = true;
      EXPECT_EQ(std::string(f.GetValue("X")), "95.5");
      EXPECT_EQ(std::string(f.GetValue("Y")), "31");
    }
  EXPECT_TRUE(found);
  // Printing again shows the saved position is used: the amount now starts near 95.5 mm.
  print_->NestingPrint(Cheque(), "AP_CHECKBILL");
  const std::vector<kvtest::TPdfWord> printed = kvtest::PdfWords(LastPdf());
  const kvtest::TPdfWord* words = kvtest::FindWord(printed, U8(u8"壹仟贰佰"));
  ASSERT_NE(words, nullptr);
  EXPECT_NEAR(words->Left, 95.5, 1.5);

  // Read after the accepted adjustment, so each bad case can be compared with it byte for byte.
  std::ifstream in(file, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An unknown field, a position with one number, and an X of 500 each refuse the whole file, so
  // even the valid PRTDAT2 line before them is not applied.
  for (const char* bad : {"QOR_CHECK.NOFIELD=1,1\n", "QOR_CHECK.TRSAMT2=1\n", "QOR_CHECK.TRSAMT2=500,1\n"}) {
    SCOPED_TRACE(bad);
    std::ofstream(dir_ / "adjust.txt") << "QOR_CHECK.PRTDAT2=1,1\n" << bad;
    EXPECT_NE(RaisedBy([&] { print_->AdjustNestingPos("AP_CHECKBILL"); }), "");
    std::ifstream again(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
  }
}

TEST(QLPrintWrapperTest, LibraryWithoutItsEntriesIsRefusedWithBLPRT01) {
  // A null handle, and a library lacking the print entries, both make the constructor throw
  // BLPRT01.
  EXPECT_EQ(std::string(RaisedBy([] { TQLPrint print(nullptr); })), "BLPRT01");
  std::string error;
  void* other = LoadLibraryFile(KV_SYSC_LIBRARY, error);
  ASSERT_NE(other, nullptr) << error;
  EXPECT_EQ(std::string(RaisedBy([&] { TQLPrint print(other); })), "BLPRT01");
}

}  // namespace
