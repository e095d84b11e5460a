// What a payment record holds beside its fields, without a window: the
// payer's details, the saved payee, the plan item and the record an opener
// gave to change.
#include "payment/PaymentRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestHelpers.h"

namespace {

using kvtest::Record;
using TPairs = kvtest::TKeyValues;

// Converts to std::string so gtest can compare and print the values.
std::string S(const QLString& text) { return std::string(text); }

// One opened record serves both tests: its payer keys (CCYNBR, ACTSEQ, CLTNBR), payee sequence
// RCTSEQ and plan item ITMNBR/ITMNAM are what Complete and TakeFrom are checked against.
const QLProperty kOpened = Record({{"BUSNBR", "B0000009"}, {"RECNUM", "7"}, {"CLTACC", "755900000001"},
                                   {"CCYNBR", "10"}, {"ACTSEQ", "1"}, {"CLTNBR", "C001"}, {"RCTSEQ", "4"},
                                   {"ITMNBR", "P01"}, {"ITMNAM", "采购支出"}, {"SETNBR", "1"}});

}  // namespace

// Each case prepares a fresh record, builds Base() and passes it to Complete. Keys in Expected
// must be present with exactly that value, and keys in Absent must not be present at all.
TEST(PaymentRecord, CompletesTheFieldsWithWhatTheWindowKeeps) {
  struct TCase {
    const char* Name;
    std::function<void(TPaymentRecord&)> Set;
    bool OpenersAccount;
    TPairs Expected;  // keys of the completed record; "" stands for an empty value
    // Separate from Expected because a key held with an empty value still counts as present.
    std::vector<const char*> Absent;
  };
  const std::vector<TCase> cases = {
      {"a new payment without details", [](TPaymentRecord&) {}, false,
       {{"CCYNBR", ""}, {"ACTSEQ", ""}, {"CLTNBR", ""}, {"RCTSEQ", ""}, {"SETNBR", ""}, {"RECNUM", "1"}},
       {"ITMNBR", "BUSNBR"}},
      {"the payer's details and the saved payee",
       [](TPaymentRecord& r) {
         // BACNBR goes in with the payer but is expected to be absent from the completed record.
         r.Payer = Record({{"BACNBR", "755900000002"}, {"CCYNBR", "32"}, {"ACTSEQ", "2"}, {"CLTNBR", "C002"}});
         r.PayeeSequence = "3";
       },
       false, {{"CCYNBR", "32"}, {"ACTSEQ", "2"}, {"CLTNBR", "C002"}, {"RCTSEQ", "3"}}, {"BACNBR"}},
      {"a record to change: its own keys stay, its warning confirmation does not",
       [](TPaymentRecord& r) { r.Open(TPaymentMode::BatchEdit, kOpened); }, false,
       {{"BUSNBR", "B0000009"}, {"RECNUM", "7"}, {"SETNBR", ""}, {"CCYNBR", ""}}, {}},
      {"its own account: its details fill the gaps",
       [](TPaymentRecord& r) {
         r.Open(TPaymentMode::Change, kOpened);
         // Only ACTSEQ is given here, so with OpenersAccount true the expected CCYNBR 10 and
         // CLTNBR C001 come from kOpened, while ACTSEQ 5 is the payer's own.
         r.Payer = Record({{"ACTSEQ", "5"}});
       },
       true, {{"CCYNBR", "10"}, {"ACTSEQ", "5"}, {"CLTNBR", "C001"}}, {}},
      {"the mode of a new payment ignores the record",
       [](TPaymentRecord& r) { r.Open(TPaymentMode::BatchAdd, kOpened); }, false, {{"RECNUM", "1"}},
       {"BUSNBR"}},
      {"a plan item chosen in the dialog",
       [](TPaymentRecord& r) {
         r.PlanInUse = true;
         r.ChoosePlanItem("P02", "工程支出");
       },
       false, {{"PLNNBR", ""}, {"ITMNBR", "P02"}, {"ITMNAM", "工程支出"}, {"PLCNBR", ""}, {"PLCNAM", ""}}, {}},
      {"plans chosen in the combo box: the item is a field",
       [](TPaymentRecord& r) {
         r.PlanInUse = true;
         // With PlanCombo also set, the plan keys are expected to be absent from the record.
         r.PlanCombo = true;
         r.ChoosePlanItem("P02", "工程支出");
       },
       false, {}, {"PLNNBR", "ITMNBR", "ITMNAM"}},
      {"no plans", [](TPaymentRecord& r) { r.ChoosePlanItem("P02", "工程支出"); }, false, {}, {"ITMNBR"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaymentRecord payment;
    c.Set(payment);
    QLProperty record = payment.Base();
    payment.Complete(record, c.OpenersAccount);
    for (const auto& [key, value] : c.Expected) {
      // A count of 1 is checked before the value so that an absent key fails here instead of being
      // read as empty.
      ASSERT_EQ(record.count(key), 1u) << key;
      EXPECT_EQ(S(record.GetValue(key)), value) << key;
    }
    for (const char* key : c.Absent) EXPECT_EQ(record.count(key), 0u) << key;
  }
}

TEST(PaymentRecord, TakesFromARecordToChangeWhatNoFieldHolds) {
  TPaymentRecord payment;
  payment.Open(TPaymentMode::Change, kOpened);
  // Change mode is what makes Changes() true before TakeFrom runs.
  EXPECT_TRUE(payment.Changes());
  payment.TakeFrom(kOpened);
  EXPECT_EQ(payment.Payer, Record({{"CCYNBR", "10"}, {"ACTSEQ", "1"}, {"CLTNBR", "C001"}}));
  EXPECT_EQ(S(payment.PayeeSequence), "4");
  // The plan text is the item name followed by its number in parentheses.
  EXPECT_EQ(S(payment.PlanText()), "采购支出 (P01)");
  // Clearing the payee is expected to empty the plan text as well.
  payment.ClearPayee();
  EXPECT_EQ(S(payment.PayeeSequence), "");
  EXPECT_EQ(S(payment.PlanText()), "");
}
