// The acceptance of centralised applications: the payer account and its
// bank, passing and refusing, and the application form.
#include <set>

#include "business/CodeNames.h"
#include "business/HtmlPage.h"
#include "business/PublicMethod.h"
#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "comm/ResourceText.h"
#include "comm/TQLCom.h"
#include "contracts/QLComContract.h"
#include "controls/ControlScreen.h"
#include "core/TException.h"
#include "format/AmountFormat.h"
#include "format/AmountUpcase.h"
#include "payment/PaymentRules.h"
#include "payment/TCenPayAutFrm.h"

// ---------------------------------------------------------------------------
// Payer

void TCenPayAutFrm::edCLTACCExit() {
  const QLString account = edCLTACC.Text().Trim();
  if (account.empty()) return;
  StatusBar.SetPanelText(1, MessageWords("APPUB44"));
  try {
    QLProperty details;
    PublicMethod().GetAccInfo(account, details);
    payerBank_ = details.GetValue("BLGBNK").Trim();
    // The bank's own settings for the account; an account without any
    // takes the standard lists.
    QLProperty request;
    request["ACTNBR"] = account;
    request["ACTSEQ"] = details.GetValue("ACTSEQ");
    QLPropertyVector settings;
    CommQuerySection("ACBNKCFG", "ACBNKCFGX", "ACBNKCFGY", request, settings);
    QLString group = TransferMethodGroup(payerBank_);
    for (const QLProperty& setting : settings)
      if (setting.GetValue("PARCOD").Trim() == "TRASTYTBL" && !setting.GetValue("BNKINF").Trim().empty())
        group = setting.GetValue("BNKINF").Trim();
    FillParameterBox(cbxTRASTY, group);
    if (cbxTRASTY.Count() > 0) cbxTRASTY.SetItemIndex(0);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
  StatusBar.SetPanelText(1, QLString());
}

TCompletion TCenPayAutFrm::Completion() const {
  TCompletion c;
  c.PayerAccount = edCLTACC.Text();
  c.Channel = cbxOPRMOD.Key();
  c.BankNumber = edBNKPRM.Text();
  c.InterbankNumber = edBRDNBR.Text();
  c.TransferMethod = cbxTRASTY.Key();
  c.Urgent = cbPAYSON.Checked();
  c.SameCity = cbCTYFLG.Checked();
  c.Directed = cbORNTTN.Checked();
  c.Landing = cbGRDFLG.Checked();
  c.CompanyFlag = cbxCOPFLG.Key();
  c.Category = cbxTRSCAT.Key();
  c.PayeeType = cbxREVTYP.Key();
  return c;
}

// ---------------------------------------------------------------------------
// Decisions

void TCenPayAutFrm::btnDealClick() {
  const QLPropertyVector chosen = lvResult.CheckedRows();
  if (chosen.empty()) {
    ShowErrorText("APPUB56");
    return;
  }
  const TCompletion completion = Completion();
  if (const QLString error = CheckCompletion(completion); !error.empty()) {
    FocusControl(completion.PayerAccount.Trim().empty() ? static_cast<TQLControl&>(edCLTACC) : edBRDNBR);
    ShowErrorText(error);
    return;
  }
  if (!CheckPanel(pnlComplete)) return;
  QLIniPlus request;
  int index = 0;
  for (const QLProperty& application : chosen)
    request.SetRecord("APPAYSAVX", CompletedApplication(application, completion, index + 1), index), ++index;
  QLIniPlus reply;
  try {
    reply = ModuleQLCom().CommString("APNETCFM", request, kQLComExchangeMode);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  PublicMethod().ShowResult(reply, "APPAYSAVZ");
  // Passed applications leave the list; with automatic clearing the
  // completion fields are emptied as well, ready for the next ones.
  std::set<QLString> passed;
  for (const QLProperty& result : reply.GetSection("APPAYSAVZ"))
    if (result.GetValue("ERRCOD").Trim() == "0000000") passed.insert(result.GetValue("BUSNBR").Trim());
  for (int row = lvResult.RowCount() - 1; row >= 0; --row)
    if (passed.count(lvResult.Row(row).GetValue("BUSNBR").Trim()) > 0 && cbAutoClear.Checked()) lvResult.DeleteRow(row);
  if (!cbAutoClear.Checked()) {
    Query();
  } else {
    ClearDetail();
    edCLTACC.SetText(QLString());
  }
}

void TCenPayAutFrm::btnRefuseClick() {
  const int row = lvResult.ItemIndex();
  if (row < 0 || row >= lvResult.RowCount()) {
    ShowErrorText("APPUB56");
    return;
  }
  const QLString reason = edCACRSN.Text().Trim();
  if (reason.empty()) {
    FocusControl(edCACRSN);
    ShowErrorText("APCPY02");
    return;
  }
  if (const QLString error = LengthError(reason, 60, edCACRSN.Caption()); !error.empty()) {
    FocusControl(edCACRSN);
    ShowErrorText(error);
    return;
  }
  QLIniPlus request;
  request.SetValue("APNETREJX", "BUSNBR", lvResult.Row(row).GetValue("BUSNBR"));
  request.SetValue("APNETREJX", "CACRSN", reason);
  try {
    ModuleQLCom().CommString("APNETREJ", request, kQLComExchangeMode);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  edCACRSN.SetText(QLString());
  Query();
}

void TCenPayAutFrm::btnSupplyClick() {
  // Takes into the completion fields what the selected application already
  // names, for the operator to complete.
  const int row = lvResult.ItemIndex();
  if (row < 0 || row >= lvResult.RowCount()) {
    ShowErrorText("APPUB56");
    return;
  }
  const QLProperty& application = lvResult.Row(row);
  auto flag = [&](const char* key) { return application.GetValue(key).Trim().UpperCase() == "Y"; };
  if (!application.GetValue("CLTACC").Trim().empty()) {
    edCLTACC.SetText(application.GetValue("CLTACC").Trim());
    edCLTACCExit();
  }
  if (!application.GetValue("OPRMOD").Trim().empty()) cbxOPRMOD.SelectKey(application.GetValue("OPRMOD").Trim());
  edBNKPRM.SetText(application.GetValue("BNKPRM").Trim());
  edBRDNBR.SetText(application.GetValue("BRDNBR").Trim());
  cbPAYSON.SetChecked(flag("PAYSON"));
  cbCTYFLG.SetChecked(application.GetValue("CTYFLG").Trim() == "1");
  cbORNTTN.SetChecked(flag("ORNTTN"));
  cbGRDFLG.SetChecked(flag("GRDFLG"));
  for (auto [box, key] : {std::pair{&cbxCOPFLG, "COPFLG"}, {&cbxTRSCAT, "TRSCAT"}, {&cbxREVTYP, "REVTYP"}})
    if (!application.GetValue(key).Trim().empty()) box->SelectKey(application.GetValue(key).Trim());
}

// ---------------------------------------------------------------------------
// Application form

QLString TCenPayAutFrm::ApplicationForm(const QLProperty& application, const QLPropertyVector& flow) const {
  QLProperty values = application;
  values["CMPNAM"] = ModuleSysParamSource().SysParamValue("ACVOUPRM", "CMPNAM").Trim();
  const QLString sign = ModuleSysParamSource().CurrencySign(application.GetValue("CCYNBR"));
  // Amounts in capital Chinese figures, preceded by the currency sign; an
  // amount not given stays empty rather than reading as zero.
  for (const char* key : {"TRSAMT", "AMTEX1", "AMTEX2", "AMTEX3"}) {
    const QLString amount = application.GetValue(key).Trim();
    values[QLString(key) + "NM"] = amount.empty() ? amount : QLString(sign + CurrencyToStrF(amount));
    values[QLString(key) + "CNM"] = amount.empty() ? amount : QLString(sign + AmountToUpcase(StrFToCurrency(amount)));
  }
  // The approvers: every decided approval step of the flow (step 0 is the
  // entry), in order.
  QLString approvers, dates;
  for (const QLProperty& step : flow) {
    const QLString state = step.GetValue("STPSTS").Trim();
    if (step.GetValue("STPNBR").Trim() == "0" || (state != "Y" && state != "R")) continue;
    approvers += QLString(approvers.empty() ? "" : "、") + step.GetValue("USRNAM");
    dates += QLString(dates.empty() ? "" : "、") + step.GetValue("OPRDAT");
  }
  values["CHKUSR"] = approvers;
  values["CHKDAT"] = dates;
  return FillFormatFile("_ApBillingApplicationForm.html", values);
}

void TCenPayAutFrm::btnPrintClick() {
  const int row = lvResult.ItemIndex();
  if (row < 0 || row >= lvResult.RowCount()) {
    ShowErrorText("APPUB56");
    return;
  }
  try {
    const QLProperty& application = lvResult.Row(row);
    const QLString page = ApplicationForm(application, QueryFlow(application.GetValue("BUSNBR")));
    if (page.empty()) throw TException("BLFMU01");
    ControlScreen().PrintHtml(btnPrint.Caption(), page);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}
