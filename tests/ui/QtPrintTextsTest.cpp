// The voucher printing windows read in the operator's language: an English
// operator meets no Chinese text of theirs. Only what the customer's own
// tables name (the ERP remarks) and the server's data may stay Chinese.
#include "print/TPrintCfgFrm.h"
#include "print/TPrintPledgeFrm.h"
#include "tests/ui/EnglishTextsFixture.h"

using QtPrintTextsTest = EnglishTextsTest;

TEST_F(QtPrintTextsTest, AnEnglishOperatorReadsBothPrintWindowsInEnglish) {
  // The ERP remarks' captions and columns are named by the customer's table.
  const TCustomerNamed erpRemarks{{"edErpCm"}, {"ERPCM"}};
  ExpectEnglish(
      {
          {"voucher printing", [] { return std::make_unique<TPrintPledgeFrm>(); }},
          {"print layout settings", [] { return std::make_unique<TPrintCfgFrm>(); }},
      },
      erpRemarks);
}
