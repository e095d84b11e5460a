// The approval window: the selection of businesses and the decision on them
// (the duplicate check of an approval, the confirmation, "APOPTCHK", the
// result and the new query).
#include <algorithm>

#include "business/PublicMethod.h"
#include "comm/PagedQuery.h"
#include "comm/ResourceText.h"
#include "comm/TQLCom.h"
#include "contracts/QLComContract.h"
#include "core/TException.h"
#include "payment/ApprovalRules.h"
#include "payment/TBussinessAuthFrm.h"
#include "payment/TShowAuthInfoFrm.h"

void TBussinessAuthFrm::btnECSelectAllClick() {
  lvResult.CheckAll(true);
  // Every row is checked even past the limit. The message only warns; Decide then refuses a
  // selection that exceeds the limit.
  if (lvResult.RowCount() > limit_) ShowInfoText("APSTM94  ;" + QLString::FromInt(limit_));
}

void TBussinessAuthFrm::btnTopSelectClick() {
  lvResult.CheckAll(false);
  // With a limit of 5000, 1200 rows check rows 0 to 1199, and 8000 rows check rows 0 to 4999.
  const int count = std::min(limit_, lvResult.RowCount());
  for (int row = 0; row < count; ++row) lvResult.SetChecked(row, true);
}

void TBussinessAuthFrm::Decide(bool approve) {
  const int checked = lvResult.CheckedCount();
  if (checked == 0) {
    ShowInfoText("APSTM92");
    return;
  }
  if (checked > limit_) {
    ShowInfoText("APSTM95");
    return;
  }
  // Checks every control of the window, the opinion included, and runs only after the count
  // checks.
  if (!CheckPanel(Root())) return;
  QLPropertyVector businesses = lvResult.CheckedRows();
  if (approve) {
    try {
      // Only an approval gets the duplicate check. Its reply is applied to the businesses before
      // the confirmation text is built from them.
      ApplyDuplicateCheck(businesses,
                          ModuleQLCom().CommString("APCKRPA1", DuplicateCheckPacket(businesses), kQLComExchangeMode));
    } catch (const TException& e) {
      ShowErrorText(e.Message);
      return;
    }
  }
  TShowAuthInfoFrm confirmation(ConfirmationText(businesses, approve, listed_));
  if (confirmation.ShowModal() != IDOK) return;
  // When the send fails, the opinion and the list stay as they are.
  if (!SendDecision(businesses, approve)) return;
  edCACRSN.SetText(QLString());
  // Decided businesses leave the list; those that failed stay.
  Query();
}

bool TBussinessAuthFrm::SendDecision(const QLPropertyVector& businesses, bool approve) {
  QLIniPlus reply;
  try {
    reply = ModuleQLCom().CommString("APOPTCHK", DecisionPacket(businesses, edCACRSN.Text().Trim(), approve),
                                     kQLComExchangeMode);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return false;
  }
  PublicMethod().ShowResult(reply, "APOPTCHKZ");
  return true;
}
