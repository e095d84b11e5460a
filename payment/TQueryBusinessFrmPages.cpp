// The payment query window: the pages of the selected business — its
// detail page and attachments on selection; its workflow log, direct-link
// history and customs declarations on F5 or Ctrl+F; its approval flow on a
// double click — the actions the selection allows, and the selections of
// client, account and inner account.
#include <string>

#include "business/AccountServices.h"
#include "business/CommonDialogs.h"
#include "business/HtmlPage.h"
#include "business/PublicMethod.h"
#include "business/THtmlPageFrm.h"
#include "comm/PagedQuery.h"
#include "comm/TQLCom.h"
#include "contracts/QLComContract.h"
#include "core/TException.h"
#include "payment/BusinessPages.h"
#include "payment/QueryRules.h"
#include "payment/TQueryBusinessFrm.h"
#include "session/WindowFactory.h"

namespace {

// The window's usage code for the selections: ordinary payments.
constexpr const char* kUseCode = "AP14";

constexpr int VK_F = 'F';

// Stands for the flow's steps in the filled page; no value escapes into it.
constexpr const char* kStepsPlace = "\x01STEPS\x01";

// The approval flow page: "Flow.html" filled with the flow's head record
// ("APGETFLW" APGETFLWZ) and the business, with one "Flow_Templete.html"
// row per step (SYWKFLSTZ: number, name, role, who may decide, who did and
// when, the step's state); without a state from the server, the steps the
// business has passed (its STPDON) are ticked.
QLString FlowPage(const QLProperty& business, const QLIniPlus& flow) {
  const int done = std::atoi(business.GetValue("STPDON").c_str());
  QLString rows;
  int index = 0;
  for (const QLProperty& step : flow.GetSection("SYWKFLSTZ")) {
    QLProperty values = step;
    if (values.GetValue("STPNBR").empty()) values["STPNBR"] = QLString::FromInt(index);
    if (values.GetValue("C_STPSTS").empty()) values["C_STPSTS"] = index <= done ? "√" : "";
    ++index;
    rows += FillFormatFile("Flow_Templete.html", values);
  }
  QLProperty values = business;
  QLProperty head;
  if (flow.GetRecord("APGETFLWZ", 0, head))
    for (const auto& [key, value] : head)
      if (!value.empty()) values[key] = value;
  values["STEPS"] = kStepsPlace;
  QLString page = FillFormatFile("Flow.html", values);
  const size_t at = page.find(kStepsPlace);
  if (at != QLString::npos) page.replace(at, std::string(kStepsPlace).size(), rows);
  return page;
}

}  // namespace

void TQueryBusinessFrm::ClearPages() {
  cppWebBrowser.Clear();
  lvWorkflow.Clear();
  lvDirectLink.Clear();
  lvAttach.Clear();
  lvCustoms.Clear();
}

void TQueryBusinessFrm::SelectionChanged() {
  ClearPages();
  const QLProperty* business = Selected();
  btnDel.SetEnabled(business != nullptr && MayCancel(*business));
  const QLString window = business != nullptr ? ReEntryWindowOf(business->GetValue("OPRTYP")) : QLString();
  btnOperate.SetEnabled(!window.empty() && IsWindowClassRegistered(window));
  if (business == nullptr) return;
  lvAttach.SetRows(AttachmentsOf(business->GetValue("BUSNBR")));
  cppWebBrowser.SetHtml(BusinessDetailPage(DetailFormatFileOf(*business, FormatSuffix()), *business,
                                           std::atoi(business->GetValue("STPDON").c_str()), lvAttach.RowCount()));
}

void TQueryBusinessFrm::ShowPages() {
  const QLProperty* business = Selected();
  if (business == nullptr) return;
  const QLString number = business->GetValue("BUSNBR");
  lvWorkflow.Clear();
  lvDirectLink.Clear();
  lvCustoms.Clear();
  try {
    lvWorkflow.SetRows(QueryWorkflow(number));
    lvDirectLink.SetRows(QueryDirectLinkHistory(number));
    lvCustoms.SetRows(QueryCustoms(number));
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
  cppWebBrowser.SetHtml(BusinessDetailPage(DetailFormatFileOf(*business, FormatSuffix()), *business,
                                           lvWorkflow.RowCount(), lvAttach.RowCount()));
}

bool TQueryBusinessFrm::WindowKey(int key, bool ctrl) {
  if (ctrl ? key != VK_F : key != VK_F5) return false;
  ShowPages();
  return true;
}

void TQueryBusinessFrm::lvResultDblClick() {
  const QLProperty* business = Selected();
  if (business == nullptr) return;
  const QLString flow = business->GetValue("WKFNBR").Trim();
  try {
    if (flow.empty() || !PublicMethod().IsApprovalFlowExist(flow)) {
      ShowInfoText("APPUB49");
      return;
    }
    QLProperty request;
    request["WKFNBR"] = flow;
    request["BUSNBR"] = business->GetValue("BUSNBR");
    QLIniPlus packet;
    packet.SetRecord("APGETFLWX", request, 0);
    const QLIniPlus flowReply = ModuleQLCom().CommString("APGETFLW", packet, kQLComExchangeMode);
    THtmlPageFrm page(Caption(), FlowPage(*business, flowReply));
    page.ShowModal();
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TQueryBusinessFrm::btnViewClick() {
  try {
    SaveSelectedAttachment(Handle(), lvAttach);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TQueryBusinessFrm::btnCltHelpClick() {
  try {
    ClientHelp(kUseCode, edCLTNBR, lblCLTNAM);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TQueryBusinessFrm::btnBnkAccHelpClick() {
  try {
    ChooseIntoField(&SelectAccount, kUseCode, edCLTNBR.Text(), "BACNBR", edAccNbr);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TQueryBusinessFrm::spdInnAccHelpClick() {
  try {
    ChooseIntoField(&SelectInnerAccount, kUseCode, edCLTNBR.Text(), "ACTNBR", edInnAcc);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}
