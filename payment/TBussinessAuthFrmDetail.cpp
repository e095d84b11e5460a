// The approval window: the pages of the selected business (its detail page,
// workflow log, attachments and customs declarations), the attachment save
// and the client, account and inner account selections.
#include "business/AccountServices.h"
#include "business/CodeNames.h"
#include "business/CommonDialogs.h"
#include "business/HtmlPage.h"
#include "comm/PagedQuery.h"
#include "core/TException.h"
#include "fileio/FileDialog.h"
#include "format/AmountFormat.h"
#include "payment/TBussinessAuthFrm.h"

namespace {

// The window's usage code for the selections: ordinary payments.
constexpr const char* kUseCode = "AP14";

// The format file of a business's detail page. Only the kinds of business
// the module enters so far have one; the others are shown on the payment's
// page until their windows bring their own.
QLString FormatFileOf(const QLProperty& business) {
  return business.GetValue("INNACC").Trim().empty() ? "_PaymentFormat.html" : "_PaymentInnerAccFormat.html";
}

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
  QLProperty values = business;
  values["TRSAMTSHOW"] = CurrencyToStrF(business.GetValue("TRSAMT"));
  lvAttach.SetRows(AttachmentsOf(number));
  try {
    QLProperty request;
    request["KEYVAL"] = number;
    QLPropertyVector steps;
    CommQuerySection("SYWKFLST", "SYWKFLSTX", "SYWKFLSTZ", request, steps);
    TranslateCodes(steps, "OPRSTP", "C_OPRSTP", "APOPRSTP", cnSysParam);
    lvWorkflow.SetRows(steps);
    values["WKFCNT"] = QLString::FromInt(static_cast<long long>(steps.size()));

    QLProperty customsRequest;
    customsRequest["BUSNBR"] = number;
    QLPropertyVector declarations;
    CommQuerySection("APCDCQRY", "APCDCINFX", "APCDCINFY", customsRequest, declarations);
    TranslateCodes(declarations, "CDCCCY", "C_CDCCCY", QLString(), cnCurrency);
    lvCustoms.SetRows(declarations);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
  values["ATHCNT"] = QLString::FromInt(lvAttach.RowCount());
  cppWebBrowser.SetHtml(FillFormatFile(FormatFileOf(business), values));
}

void TBussinessAuthFrm::btnViewClick() {
  const int row = lvAttach.ItemIndex();
  if (row < 0 || row >= lvAttach.RowCount()) return;
  const QLProperty& attachment = lvAttach.Row(row);
  QLString fileName = attachment.GetValue("ATHNAM");
  if (!OpenFileDlg(Handle(), true, kAnyFileFilter, fileName)) return;
  try {
    SaveAttachment(attachment.GetValue("ATHNBR"), fileName);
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

// A selection dialog of the common module (`select`) for the client given,
// or for every client the operator may see; the chosen record's `key` goes
// into `field`.
void TBussinessAuthFrm::ChooseInto(bool (*select)(const QLProperty&, bool, QLPropertyVector&), const char* key,
                                   TQLEdit& field) {
  QLProperty filter;
  filter["USECOD"] = kUseCode;
  if (!edCLTNBR.Text().Trim().empty()) filter["CLTNBR"] = edCLTNBR.Text().Trim();
  QLPropertyVector chosen;
  try {
    if (!select(filter, false, chosen)) return;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  field.SetText(chosen[0].GetValue(key));
}

void TBussinessAuthFrm::btnBnkAccHelpClick() { ChooseInto(&SelectAccount, "BACNBR", edCltAcc); }

void TBussinessAuthFrm::spdInnAccHelpClick() { ChooseInto(&SelectInnerAccount, "ACTNBR", edInnAcc); }
