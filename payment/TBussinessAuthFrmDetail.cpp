// The approval window: the pages of the selected business (its detail page,
// workflow log, attachments and customs declarations), the attachment save
// and the client, account and inner account selections.
#include "business/AccountServices.h"
#include "business/CommonDialogs.h"
#include "core/TException.h"
#include "payment/BusinessPages.h"
#include "payment/TBussinessAuthFrm.h"

namespace {

// The window's usage code for the selections: ordinary payments.
constexpr const char* kUseCode = "AP14";

}  // namespace

void TBussinessAuthFrm::lvResultSelectItem(int row) {
  if (row < 0 || row >= lvResult.RowCount()) {
    ClearDetail();
    return;
  }
  ShowDetail(lvResult.Row(row));
}

void TBussinessAuthFrm::ClearDetail() {
  cppWebBrowser.Clear();
  lvWorkflow.Clear();
  lvAttach.Clear();
  lvCustoms.Clear();
}

void TBussinessAuthFrm::ShowDetail(const QLProperty& business) {
  ClearDetail();
  const QLString number = business.GetValue("BUSNBR");
  lvAttach.SetRows(AttachmentsOf(number));
  try {
    lvWorkflow.SetRows(QueryWorkflow(number));
    lvCustoms.SetRows(QueryCustoms(number));
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
  cppWebBrowser.SetHtml(
      BusinessDetailPage(DetailFormatFileOf(business), business, lvWorkflow.RowCount(), lvAttach.RowCount()));
}

void TBussinessAuthFrm::btnViewClick() {
  try {
    SaveSelectedAttachment(Handle(), lvAttach);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TBussinessAuthFrm::btnCltHelpClick() {
  try {
    ClientHelp(kUseCode, edCLTNBR, lblCLTNAM);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TBussinessAuthFrm::ChooseInto(bool (*select)(const QLProperty&, bool, QLPropertyVector&), const char* key,
                                   TQLEdit& field) {
  try {
    ChooseIntoField(select, kUseCode, edCLTNBR.Text(), key, field);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TBussinessAuthFrm::btnBnkAccHelpClick() { ChooseInto(&SelectAccount, "BACNBR", edCltAcc); }

void TBussinessAuthFrm::spdInnAccHelpClick() { ChooseInto(&SelectInnerAccount, "ACTNBR", edInnAcc); }
