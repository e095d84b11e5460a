// The re-send handling window: its criteria, its two queries and its two
// actions; the rest is the base's.
#include "payment/TReSendBusinessOprFrm.h"

#include "business/AccountServices.h"
#include "business/CommonDialogs.h"
#include "core/TException.h"
#include "payment/BusinessPages.h"
#include "payment/ResendRules.h"
#include "session/WindowFactory.h"

namespace {

// The factory ignores its string argument and builds a new window each time.
const TWindowClassRegistration kRegistration("TReSendBusinessOprFrm",
                                             [](const QLString&) { return std::make_unique<TReSendBusinessOprFrm>(); });

// The window's usage code for the selections: ordinary payments.
constexpr const char* kUseCode = "AP14";

}  // namespace

// The caption replaces the base's; the DataField names match the keys that Criteria and QueryRows
// read, such as BNKCOD and OPRTYP.
TReSendBusinessOprFrm::TReSendBusinessOprFrm() {
  SetCaption("直联支付重发处理");
  cbxBNKTYP.DataField = "BNKCOD";
  cbxBNKTYP.SysParameter = "APBNKTYP";
  cbxBNKTYP.SetAllowFreeText(true);
  cbxDATTYP.DataField = "DATTYP";
  cbxDATTYP.SysParameter = "APDATFLG";
  cbxDATTYP.SetCanBeEmpty(false);
  cbxOPRTYP.DataField = "OPRTYP";
  cbxOPRTYP.SysParameter = "APOPRTY3";
  edAccNbr.DataField = "CLTACC";
  edAccNbr.SetTextType(ttAccountNo);
  edAccNbr.TextFormat().MaxLength = 35;
  edCLTNBR.DataField = "CLTNBR";
  edCLTNBR.SetTextType(ttCltnbr);
  // 13 integer and 2 decimal digits; the amount itself narrows the list.
  edTrdAmt.DataField = "TRSAMT";
  edTrdAmt.TextFormat().MaxLength = 17;
  edCACRSN.SetCaption("重发原因:");

  using TControls = std::initializer_list<TQLControl*>;
  for (TQLControl* c : TControls{&cbxBNKTYP, &cbxDATTYP, &cbxOPRTYP, &edAccNbr, &btnBnkAccHelp, &edCLTNBR, &btnCltHelp,
                                 &lblCLTNAM, &edTrdAmt})
    pnlFields.Add(*c);
  for (TQLControl* c : TControls{&btnRedo, &btnCancel}) pnlActions.Add(*c);

  btnRedo.OnClick = [this](TQLButton&) { btnRedoClick(); };
  btnCancel.OnClick = [this](TQLButton&) { btnCancelClick(); };
  btnBnkAccHelp.OnClick = [this](TQLButton&) { btnBnkAccHelpClick(); };
  btnCltHelp.OnClick = [this](TQLButton&) { btnCltHelpClick(); };
}

void TReSendBusinessOprFrm::InitFormData() {
  TReSendBusinessBaseFrm::InitFormData();
  // The base fills the dates first; the date type takes key "1" only when nothing is selected, so
  // a choice already made is kept.
  if (cbxDATTYP.ItemIndex() < 0) cbxDATTYP.SelectKey("1");
}

QLProperty TReSendBusinessOprFrm::Criteria() const {
  QLProperty criteria = TReSendBusinessBaseFrm::Criteria();
  // BNKCOD, typed freely or chosen, is replaced by its bank condition, and both queries in
  // QueryRows see the replaced value.
  criteria["BNKCOD"] = BankCondition(criteria.GetValue("BNKCOD"));
  return criteria;
}

// Every page of "APPAYQRY" with `optstu`: "BF" the failed direct-link
// payments, "LD" the failed legs of linked payments.
static QLPropertyVector FailedList(QLProperty criteria, const char* optstu) {
  // The criteria arrive by value, so OPTSTU is set on this call's copy and the two lists never
  // share it.
  criteria["OPTSTU"] = optstu;
  QLIniPlus request;
  request.SetRecord("APPAYQRYX", criteria, 0);
  return QueryBusinessList("APPAYQRY", request).Records;
}

QLPropertyVector TReSendBusinessOprFrm::QueryRows(const QLProperty& criteria) {
  // Direct-link failures come first and linked-payment legs are appended after them, only when
  // NeedsLinkedQuery accepts the chosen OPRTYP; an exception from either query reaches Query,
  // which shows it and keeps the old list.
  QLPropertyVector rows = FailedList(criteria, "BF");
  if (NeedsLinkedQuery(criteria.GetValue("OPRTYP")))
    for (QLProperty& row : FailedList(criteria, "LD")) rows.push_back(std::move(row));
  return rows;
}

void TReSendBusinessOprFrm::btnRedoClick() {
  // Trimmed once here; the lambda captures it by reference, which holds because SendForChecked
  // calls the packet builder before it returns.
  const QLString reason = edCACRSN.Text().Trim();
  SendForChecked(
      "APRS001", "APRSDOPR", [&](const QLPropertyVector& rows) { return ResendPacket(rows, reason); }, "APRSDOPRZ");
}

void TReSendBusinessOprFrm::btnCancelClick() {
  // Closing takes no reason, so CloseFailedPacket itself is handed over as the packet builder.
  SendForChecked("APRS001", "APCHGST1", &CloseFailedPacket, "APPCGSTUZ");
}

void TReSendBusinessOprFrm::btnCltHelpClick() {
  try {
    ClientHelp(kUseCode, edCLTNBR, lblCLTNAM);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TReSendBusinessOprFrm::btnBnkAccHelpClick() {
  try {
    // The account chooser is filtered by the client number currently typed, and the chosen BACNBR
    // goes into edAccNbr; failures are shown, not passed on.
    ChooseIntoField(&SelectAccount, kUseCode, edCLTNBR.Text(), "BACNBR", edAccNbr);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}
