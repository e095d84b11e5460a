// What the single payment window asks of the rules: what the pay type and
// the payer's bank offer, the record of the fields, the checks before a
// submission and the submission itself.
#include "business/CodeNames.h"
#include "business/ControlTreeTarget.h"
#include "business/PublicMethod.h"
#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "contracts/QLComContract.h"
#include "comm/ResourceText.h"
#include "comm/TQLCom.h"
#include "core/TException.h"
#include "business/HtmlPage.h"
#include "payment/PaymentRules.h"
#include "payment/PaymentSubmission.h"
#include "payment/TPaymentFrm.h"
#include "payment/TShowPayInfoFrm.h"

namespace {

// The code of a combo that is shown; the empty text for a hidden one.
QLString ShownKey(const TQLComboBox& box) { return box.Visible() ? box.Key() : QLString(); }

}  // namespace

// ---------------------------------------------------------------------------
// Pay type, payer's bank and control information

void TPaymentFrm::cbxPayModChange() {
  lvThirdPart.SetVisible(false);
  ApplyControlInfo();
  const QLString payType = PayType();
  if (payType == "202") {
    edPTOREFNBR.SetCanBeEmpty(!SysParamFlag("APCENFLG", "REFNEED"));
    ShowInnerAccount(SysParamFlag("APINNPAY", "ISINNPAY"));
  } else {
    edPTOREFNBR.SetCanBeEmpty(true);
    ShowInnerAccount(false);
  }
  if (payType == "206") {
    edtIntDat.SetText(AccountingDate());
    dtEPTDAT.SetText(QLString());
    dtEPTTIM.SetText(QLString());
  }
  FillParameterBox(cbxRevTyp, payType == "204" ? "APRECTP2" : "APRECTYP");
  RebuildHelpPage();
}

void TPaymentFrm::ApplyControlInfo() {
  const QLString payType = PayType();
  if (payType.empty()) return;
  cbPAYSON.SetEnabled(true);
  try {
    QLPropertyVector items, details;
    PublicMethod().QueryCtrlInfo(payerBankType_, payType, items, details);
    rules_ = CtrlRules(items, details, "F_", "LC");
    TControlTreeCtrlTarget target(pnlEntry);
    PublicMethod::SetCtrlState(target, rules_, BuildRecord());
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
  // A bank that takes no urgent payments for the payer account.
  if (bankConfig_.GetValue("URGENT").Trim().UpperCase() == "N") {
    cbPAYSON.SetChecked(false);
    cbPAYSON.SetEnabled(false);
  }
  // The insurance panel belongs to the sub-business type.
  pnlInsurance.SetVisible(cbxBusType.Visible() && cbxBusType.Key() != "0" && !cbxBusType.Key().empty());
}

void TPaymentFrm::ShowInnerAccount(bool show) {
  edInnerAccount.SetVisible(show);
  btnInnerActHelp.SetVisible(show);
  if (!show) edInnerAccount.SetText(QLString());
}

void TPaymentFrm::RebuildHelpPage() {
  // Each rule-governed field with the words of the rules it stands under.
  auto words = [](std::initializer_list<const char*> codes) {
    QLString text;
    for (const char* code : codes) {
      if (!text.empty()) text += "\n";
      text += MessageWords(code);
    }
    return text;
  };
  QLProperty values;
  values["PAYTYPE"] = cbxPayMod.Text();
  if (cbPAYSON.Visible()) values["PAYSON"] = words({"APPAY11"});
  if (cbxCTYFLG.Visible()) values["CTYFLG"] = words({"APPAY18"});
  values["REVACC"] = words({"APPAY01", "APPAY02", "APPAY25"});
  if (edBRDNBR.Visible()) values["BRDNBR"] = words({"APPAY12"});
  values["TRSUSE"] = words({"APPAY14", "APPAY15"});
  if (cbxRevTyp.Visible()) values["REVTYP"] = words({"APPAY16", "APPAY28"});
  if (cbxTrsCat.Visible()) values["TRSCAT"] = words({"APPAY17"});
  webPayInfo.SetHtml(FillFormatFile("_PaymentDirectHelpInfo.html", values));
}

void TPaymentFrm::RebuildPayChannels() {
  // The channels the account allows: the direct link ("3") only where the
  // bank takes direct-link submission for it (the bank setting DIRECT, else
  // the account's BCPFLG), online banking ("2") not for an account of no
  // banking version (VERSON "0").
  QLString direct = bankConfig_.GetValue("DIRECT").Trim().UpperCase();
  if (direct.empty()) direct = payment_.Payer.GetValue("BCPFLG").Trim().UpperCase();
  const QLString version = payment_.Payer.GetValue("VERSON").Trim();
  std::vector<TComboItem> items;
  for (const QLProperty& param : ModuleSysParamSource().SysParamAll("APOPRMOD")) {
    const QLString code = param.GetValue("PamPamSub").Trim();
    if (code == "3" && direct == "N") continue;
    if (code == "2" && version == "0") continue;
    items.push_back(TComboItem{code, QLString(param.GetValue("PamPamNam") + param.GetValue("PamPamExt")).Trim(), param});
  }
  cbxOPRMOD.SetItems(std::move(items));
  if (cbxOPRMOD.ItemIndex() < 0 && cbxOPRMOD.Count() > 0) cbxOPRMOD.SetItemIndex(0);
}

void TPaymentFrm::RebuildTransferMethods() {
  const QLString bank = payerBankType_;
  const bool shown = bank == "CCB" || bank == "HXB" || bank == "ZKC";
  // The bank's setting names the table (a ZKC account: APTRAST2, or
  // APTRAST5 where it is connected by direct link); without one the bank
  // type decides.
  QLString group = bankConfig_.GetValue("TRASTYTBL").Trim();
  if (group.empty()) {
    group = "APTRAST1";
    if (bank == "CCB") group = "APTRAST3";
    if (bank == "HXB") group = "APTRAST4";
    if (bank == "ZKC") group = IsFlagSet(payment_.Payer.GetValue("BCPFLG")) ? "APTRAST5" : "APTRAST2";
  }
  FillParameterBox(cbxTRASTY, group);
  // An account that records the interbank number keeps to the ordinary and
  // real-time methods, the ones that carry it.
  if (IsFlagSet(payment_.Payer.GetValue("RCDBRD"))) {
    std::vector<TComboItem> items;
    for (const TComboItem& item : cbxTRASTY.Items())
      if (item.Key == "0" || item.Key == "1") items.push_back(item);
    cbxTRASTY.SetItems(std::move(items));
  }
  cbxTRASTY.SetVisible(shown);
  cbxTRASTY.SetCanBeEmpty(!shown);
  if (shown && cbxTRASTY.ItemIndex() < 0 && cbxTRASTY.Count() > 0) cbxTRASTY.SetItemIndex(0);
}

// ---------------------------------------------------------------------------
// Record

bool TPaymentFrm::OpenersAccount() const {
  return payment_.Changes() &&
         edPTOBNKIAC.Text().Trim() == binding_.ValueOf(edPTOBNKIAC, payment_.Opened()).Trim();
}

QLProperty TPaymentFrm::BuildRecord() const {
  // A record the opener gave keeps its own keys (a batch row's number, a
  // stored business's number); the fields overwrite the rest.
  QLProperty record = payment_.Base();
  binding_.Build(record);
  // The transfer methods follow the payer's bank. Until that bank is known
  // (a record opened for a change, its account not looked up) the record's
  // own method stays: a change of the amount must not drop it.
  const bool openersAccount = OpenersAccount();
  if (openersAccount && payerBankType_.empty() && !cbxTRASTY.Visible())
    binding_.CopyKeys(cbxTRASTY, payment_.Opened(), record);
  payment_.Complete(record, openersAccount);
  return record;
}

void TPaymentFrm::FillFromRecord(const QLProperty& record) {
  // The pay type first: its control information decides what the other
  // fields offer and show.
  filling_ = true;
  binding_.Fill(cbxPayMod, record);
  filling_ = false;
  cbxPayModChange();
  filling_ = true;
  payment_.TakeFrom(record);
  binding_.Fill(record);
  const QLString currency = payment_.Payer.GetValue("CCYNBR");
  if (!currency.empty()) medPTOTRSAMT.SetMoneyName(currency);
  // Only a shown inner account pays.
  if (!edInnerAccount.Visible()) edInnerAccount.SetText(QLString());
  if (!payment_.PlanCombo && !payment_.PlanText().empty()) edRATCOD.SetText(payment_.PlanText());
  filling_ = false;
  pnlInsurance.SetVisible(cbxBusType.Visible() && cbxBusType.Key() != "0" && !cbxBusType.Key().empty());
}

// ---------------------------------------------------------------------------
// Submission

void TPaymentFrm::CheckPayment() {
  const int usageMax = cbxUsage.TextFormat.MaxLength > 0 ? cbxUsage.TextFormat.MaxLength : kUsageMaxLength;
  QLString error = LengthError(cbxUsage.Text().Trim(), usageMax, cbxUsage.Caption());
  if (!error.empty()) {
    FocusControl(cbxUsage);
    throw TException(error);
  }
  // A payment to the payer's own account moves nothing and is refused, as
  // the rules page says.
  const QLString payee = edPTOREVACC.Text().Trim();
  if (!payee.empty() && payee == edPTOBNKIAC.Text().Trim()) {
    FocusControl(edPTOREVACC);
    throw TException("APPAY25");
  }
  error = CheckTransferMethod(payerBankType_, cbxBNKTYP.Key(), ShownKey(cbxTRASTY));
  if (!error.empty()) throw TException(error);

  TPaymentDates dates;
  dates.PayType = PayType();
  dates.InnerAccountGiven = edInnerAccount.Visible() && !edInnerAccount.Text().Trim().empty();
  dates.ValueDate = edtIntDat.Text();
  dates.ExpectedDate = dtEPTDAT.Text();
  dates.ExpectedTime = dtEPTTIM.Text();
  dates.AccountingDate = AccountingDate();
  error = CheckValueDate(dates);
  if (!error.empty()) {
    FocusControl(edtIntDat);
    throw TException(error);
  }
  error = CheckUrgentSameCity(cbPAYSON.Checked(), cbxCTYFLG.Key(), cbxBNKTYP.Key(), edBRDNBR.Text());
  if (!error.empty()) {
    if (edBRDNBR.Visible() && edBRDNBR.Enabled()) FocusControl(edBRDNBR);
    throw TException(error);
  }
  error = CheckExpectedDate(dates);
  if (!error.empty()) {
    FocusControl(dtEPTDAT);
    throw TException(error);
  }
}

bool TPaymentFrm::PayerDetailsCurrent() const {
  const QLString account = edPTOBNKIAC.Text().Trim();
  if (account.empty() || account == payment_.Payer.GetValue("BACNBR")) return true;
  // The record an opener gave carries its own account's details.
  return OpenersAccount();
}

void TPaymentFrm::Submit() {
  // A look-up the operator's last Tab asked for comes first.
  RunPendingExit();
  // A payer account typed and submitted without leaving the field (the
  // button's accelerator) has not been looked up: the currency, sequence
  // and client of the payment must be the account's own, never those of
  // the account before it.
  if (!PayerDetailsCurrent()) {
    QueryPayerAccount();
    if (!PayerDetailsCurrent()) return;  // the look-up has said why
  }
  try {
    CheckFields(pnlEntry);
    CheckPayment();
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  const QLProperty record = BuildRecord();
  switch (mode_) {
    // An opener that did not take the record has said why; the entry stays
    // on screen so that nothing the operator typed is lost.
    case TPaymentMode::BatchAdd:
      if (!HandToOpener(record)) return;
      ClearForNext();
      return;
    case TPaymentMode::BatchEdit:
      if (!HandToOpener(record)) return;
      if (IsModal())
        SetModalResult(IDOK);
      else
        Close();
      return;
    case TPaymentMode::Entry:
    case TPaymentMode::Change:
      break;
  }
  {
    TShowPayInfoFrm confirm(cbxPayMod.Value(), record);
    if (confirm.ShowModal() != IDOK) return;
  }
  if (!SendToServer(record)) return;
  if (mode_ == TPaymentMode::Change) {
    if (IsModal())
      SetModalResult(IDOK);
    else
      Close();
    return;
  }
  ClearForNext();
}

bool TPaymentFrm::Ask(const QLString& text) {
  return WindowSystem().MessageBox(MessageWords(text), Caption(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool TPaymentFrm::SendToServer(const QLProperty& entered) {
  QLProperty record = entered;
  const QLString useCode = PaymentUseCode(PayType());
  try {
    const QLIniPlus check =
        ModuleQLCom().CommString("APCKRPAY", PaymentPacket(record, useCode), kQLComExchangeMode);
    const TDuplicateAnswer duplicate = ReadDuplicateAnswer(check);
    if (duplicate.Code != "0000000") {
      TPaymentAnswer failed{duplicate.Code, check.GetValue("APCKRPAYZ", "ERRMSG"), QLString()};
      ShowErrorText(failed.ErrorText());
      return false;
    }
    if (duplicate.Repeat && !Ask(duplicate.Question())) return false;

    const std::optional<TPaymentAnswer> answer = SendConfirming(
        saveSubmission_, "APPAYSAV", record, [&](const QLProperty& r) { return PaymentPacket(r, useCode); },
        [this](const QLString& warning) { return Ask(warning); });
    if (!answer) return false;
    if (answer->Stored()) {
      ShowInfoText("APPUB38  ;" + answer->BusNbr);
      return true;
    }
    ShowErrorText(answer->ErrorText());
    return false;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return false;
  }
}

bool TPaymentFrm::HandToOpener(const QLProperty& record) {
  const unsigned message =
      mode_ == TPaymentMode::BatchAdd ? WM_PAYMENT_RECORD_ADDED : WM_PAYMENT_RECORD_CHANGED;
  const auto wParam = reinterpret_cast<uintptr_t>(&record);
  if (TBaseTemplateFrm* window = FindTemplateWindow(opener_)) return window->WndProc(message, wParam, 0) != 0;
  if (opener_ != nullptr) return WindowSystem().SendMessage(opener_, message, wParam, 0) != 0;
  return false;
}
