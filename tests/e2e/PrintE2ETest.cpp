// Bank voucher printing end to end: a manual-channel telegraphic transfer
// is entered and approved, appears among the payments awaiting their
// voucher (command 4), is printed through the print library into a PDF
// whose fields stand where the layout puts them, and leaves the list; a
// second print of it is recorded as a reprint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DemoServerE2E.h"
#include "tests/support/PdfText.h"

namespace {

using kvtest::Utf8;
using TRun = kvtest::TScriptRun;

class PrintE2ETest : public kvtest::DemoServerE2E {
 protected:
  PrintE2ETest() : DemoServerE2E("kv-e2e-print") {}
};

TEST_F(PrintE2ETest, ApprovedManualPaymentIsPrintedIntoAPdfAndLeavesTheAwaitingList) {
  TRun entry = Run(kvtest::SourcePath("tests/e2e/scripts/print-entry.kvs"));
  ASSERT_EQ(entry.Status, 0) << entry.Errors << entry.Output();
  const std::vector<std::string> numbers = SavedNumbers(entry);
  ASSERT_EQ(numbers.size(), 1u) << entry.Output();
  ASSERT_GE(entry.FindPrefix("REPLY APOPTCHK 0000000"), 0) << entry.Output();

  TRun print = RunWithNumbers("tests/e2e/scripts/print-voucher.kvs", numbers);
  ASSERT_EQ(print.Status, 0) << print.Errors << print.Output();
  const std::string all = print.Output();
  const std::string& business = numbers[0];

  // Awaiting its voucher, printable.
  const int awaiting = print.FindPrefix("LIST lvResult 1 rows");
  ASSERT_GE(awaiting, 0) << all;
  EXPECT_NE(print.Lines[static_cast<size_t>(awaiting) + 1].find(business), std::string::npos) << all;
  const int button = print.FindPrefix("FIELD btnPrint = ", awaiting);
  ASSERT_GT(button, awaiting) << all;
  EXPECT_EQ(print.Lines[static_cast<size_t>(button)].find("(disabled)"), std::string::npos) << all;

  // The print is recorded, then the list has nothing left to print.
  const int recorded = print.FindPrefix("REPLY APPRTFUN 0000000", button);
  ASSERT_GT(recorded, button) << all;
  const int emptied = print.FindPrefix("LIST lvResult 0 rows", recorded);
  ASSERT_GT(emptied, recorded) << all;

  // Among the printed ones, and printed again: a reprint, no second business.
  const int printed = print.FindPrefix("LIST lvResult 1 rows", emptied);
  ASSERT_GT(printed, emptied) << all;
  ASSERT_GT(print.FindPrefix("REPLY APPRTFUN 0000000", printed), printed) << all;
  EXPECT_EQ(print.FindPrefix("SEND APPAYSAV"), -1) << all;

  // The voucher: a telegraphic transfer on the layout QOR_TT, as a PDF in
  // the installation's temporary folder.
  const std::vector<std::filesystem::path> pdfs =
      kvtest::PdfFiles(work_->Path() / "install/Temp", "AP_TTBILL_" + business + "_");
  ASSERT_EQ(pdfs.size(), 2u) << all;
  const std::string text = kvtest::PdfText(pdfs[0]);
  EXPECT_NE(text.find(Utf8(u8"壹仟贰佰叁拾肆元伍角")), std::string::npos) << text;
  EXPECT_NE(text.find("6222020200112233"), std::string::npos) << text;
  EXPECT_NE(text.find("1,234.50"), std::string::npos) << text;

  // Fields at the layout's places (AP_TTBILL.ini, QOR_TT): the payee's
  // account in the box at 128, 32 mm, the amount in words at 30, 56 mm.
  const std::vector<kvtest::TPdfWord> words = kvtest::PdfWords(pdfs[0]);
  const kvtest::TPdfWord* account = kvtest::FindWord(words, "6222020200112233");
  ASSERT_NE(account, nullptr) << text;
  EXPECT_NEAR(account->Left, 128, 1.5);
  EXPECT_GT(account->Top, 32 - 0.5);
  EXPECT_LT(account->Bottom, 32 + 6 + 0.5);
  const kvtest::TPdfWord* words2 = kvtest::FindWord(words, Utf8(u8"壹仟"));
  ASSERT_NE(words2, nullptr) << text;
  EXPECT_NEAR(words2->Left, 30, 1.5);
  EXPECT_GT(words2->Top, 56 - 0.5);
  EXPECT_LT(words2->Bottom, 56 + 7 + 0.5);
}

}  // namespace
