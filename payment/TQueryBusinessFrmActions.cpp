// The payment query window: what the operator does with the selected
// business — cancel it, re-enter it — and the save of the list.
#include "business/TReasonFrm.h"
#include "comm/PagedQuery.h"
#include "comm/TQLCom.h"
#include "comm/ResourceText.h"
#include "contracts/QLComContract.h"
#include "core/TException.h"
#include "fileio/FileDialog.h"
#include "fileio/TFileManage.h"
#include "payment/QueryRules.h"
#include "payment/TPaymentFrm.h"
#include "payment/TQueryBusinessFrm.h"
#include "session/ModuleGlobals.h"

namespace {

// The reason of a cancel: 30 characters, 60 bytes in GBK.
constexpr int kReasonMaxBytes = 60;

}  // namespace

void TQueryBusinessFrm::btnDelClick() {
  const QLProperty* selected = Selected();
  if (selected == nullptr || !MayCancel(*selected)) return;
  const QLProperty business = *selected;
  QLString reason;
  if (!AskReason(reason, "撤单", "请在下框录入撤单原因", kReasonMaxBytes)) return;
  try {
    const QLIniPlus reply =
        ModuleQLCom().CommString("APOPTCAN", CancelPacket(business, reason), kQLComExchangeMode);
    const QLString code = reply.GetValue("APOPTCANZ", "ERRCOD");
    if (code != "0000000") {
      // A reply without its record is no success either.
      const QLString shown = code.empty() ? QLString("SVREQ03") : code;
      ShowErrorText("%SERVER%\r\n" + shown + "\r\n" + reply.GetValue("APOPTCANZ", "ERRMSG") + "\r\n");
      return;
    }
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  ShowInfoText("APPUB01");
  Requery();
}

void TQueryBusinessFrm::btnOperateClick() {
  const QLProperty* selected = Selected();
  if (selected == nullptr) return;
  const QLProperty business = *selected;
  const QLString refusal = ReEntryRefusal(business);
  if (!refusal.empty()) {
    ShowErrorText(refusal);
    return;
  }
  // Only the kinds whose window the module has are re-entered; the button
  // is disabled for the others.
  if (ReEntryWindowOf(business.GetValue("OPRTYP")) != "TPaymentFrm") return;
  StatusBar.SetPanelText(1, MessageWords("APPUB04"));
  TPaymentFrm payment;
  payment.SetOpener(TPaymentMode::Change, Handle(), ReEntryRecord(business));
  const int result = payment.ShowModal();
  StatusBar.SetPanelText(1, QLString());
  if (result == IDOK) Requery();
}

void TQueryBusinessFrm::btnSaveAsClick() {
  if (lvResult.RowCount() == 0) return;
  QLString fileName;
  if (!OpenFileDlg(Handle(), true, kSpreadsheetFilter, fileName)) return;
  try {
    if (Globals().FileManage == nullptr) throw TException("BLFMG01");
    Globals().FileManage->SaveFile(fileName, SaveFormat(), lvResult.Rows());
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}
