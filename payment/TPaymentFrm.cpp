#include "payment/TPaymentFrm.h"

#include "business/AccountServices.h"
#include "business/CodeNames.h"
#include "business/CommonDialogs.h"
#include "business/ControlTreeTarget.h"
#include "business/PublicMethod.h"
#include "business/ResultDisplay.h"
#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "comm/QLComEntries.h"
#include "comm/ResourceText.h"
#include "comm/TQLCom.h"
#include "core/TException.h"
#include "format/AmountFormat.h"
#include "module/Session.h"
#include "module/WindowFactory.h"
#include "payment/PaymentHelp.h"
#include "payment/PaymentRules.h"
#include "payment/QryRevThread.h"
#include "payment/TShowPayInfoFrm.h"

namespace {

const TWindowClassRegistration kRegistration("TPaymentFrm",
                                             [](const QLString&) { return std::make_unique<TPaymentFrm>(); });

constexpr const char* kDefaultPayType = "202";
constexpr int kUsageMaxLength = 60;
// The saved payees as the list shows them.
constexpr const char* kThirdPartKeys = "OTHACC; OTHNAM; OTHBNK; BNKTYPNM; OTHPVC; OTHCTY; OTHCLT; C_COPFLG; RMKINF";

// A combo box bound to the record: its code under `codeKey`, its text under
// `textKey` (none when empty), filled from the system-parameter `table`
// when one is named.
void SetUpBox(TQLComboBox& box, const char* codeKey, const char* textKey, const char* table = nullptr,
              bool required = false) {
  box.DataField = codeKey;
  box.TextField = textKey;
  if (table != nullptr) box.SysParameter = table;
  box.SetCanBeEmpty(!required);
}

// A field the payment cannot go without, marked so beside its caption.
void Require(TQLEdit& edit) {
  edit.SetCanBeEmpty(false);
  edit.EmptyOption = epDisplayAsterisk;
}

QLString Words(const QLString& text) {
  try {
    return GetMessageText(text);
  } catch (const TException&) {
    return text;
  }
}

bool IsFlag(const QLString& group, const QLString& code) {
  return IsFlagSet(ModuleSysParamSource().SysParamValue(group, code));
}

// The code of a combo that is shown; the empty text for a hidden one.
QLString ShownKey(const TQLComboBox& box) { return box.Visible() ? box.Key() : QLString(); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction

TPaymentFrm::TPaymentFrm() {
  SetCaption("支付经办");
  Width = 900;
  Height = 720;
  SetUpControls();
  Arrange();

  payeeLookup_ = std::make_unique<TPayeeLookup>();
  // The background look-up serves the operator typing in the payee fields;
  // once the operator has left them (and the account's own look-up has
  // filled the list or the payee) its late results are not wanted.
  payeeLookup_->OnStarted = [this] {
    if (PayeeTyping()) lvThirdPart.Clear();
  };
  payeeLookup_->OnMatch = [this](const TPayeeMatch& match) {
    if (PayeeTyping()) AddPayeeMatch(match);
  };
  payeeLookup_->OnFinished = [this](int matches) { PayeeLookupFinished(matches); };

  cbxPayMod.OnChange = [this](TQLComboBox&) {
    if (!filling_ && Initialized()) cbxPayModChange();
  };
  // Leaving the payer or payee account asks the server, unless the
  // operator is on the way out: the look-up waits until the focus has
  // landed (RunPendingExit).
  edPTOBNKIAC.OnExit = [this](TQLEdit&) { DeferExit(&TPaymentFrm::edPTOBNKIACExit); };
  edPTOREVACC.OnExit = [this](TQLEdit&) { DeferExit(&TPaymentFrm::edPTOREVACCExit); };
  edPTOREVACC.OnChange = [this](TQLEdit&) { edPTOREVACCChange(); };
  edPTOREVNAM.OnChange = [this](TQLEdit&) { edPTOREVACCChange(); };
  edBRDNBR.OnExit = [this](TQLEdit&) { edBRDNBRExit(); };
  edInnerAccount.OnExit = [this](TQLEdit&) { DeferExit(&TPaymentFrm::edInnerAccountExit); };
  // The cities follow the province, whoever chose it.
  cbxPTOREVPRV.OnChange = [this](TQLComboBox&) { cbxPTOREVPRVChange(); };
  btnAdd.OnClick = [this](TQLButton&) { btnAddClick(); };
  btnDelList.OnClick = [this](TQLButton&) { btnDelListClick(); };
  btnHelp.OnClick = [this](TQLButton&) { btnHelpClick(); };
  btnExit.OnClick = [this](TQLButton&) { btnExitClick(); };
  btnView.OnClick = [this](TQLButton&) { btnViewClick(); };
  btnPayAccHelp.OnClick = [this](TQLButton&) { btnPayAccHelpClick(); };
  btnRevAccHelp.OnClick = [this](TQLButton&) { btnRevAccHelpClick(); };
  btnInnerActHelp.OnClick = [this](TQLButton&) { btnInnerActHelpClick(); };
  btnSearchRevBnk.OnClick = [this](TQLButton&) { btnSearchRevBnkClick(); };
  btnBrdNbrHelp.OnClick = [this](TQLButton&) { btnBrdNbrHelpClick(); };
  btnQryBnkPrm.OnClick = [this](TQLButton&) { btnQryBnkPrmClick(); };
  btnAutoBnkPrm.OnClick = [this](TQLButton&) { btnAutoBnkPrmClick(); };
  btnPlnClear.OnClick = [this](TQLButton&) { btnPlnClearClick(); };
  btnPlnHelp.OnClick = [this](TQLButton&) { btnPlnHelpClick(); };
  cbxRATCOD.OnChange = [this](TQLComboBox&) { cbxRATCODChange(); };
  lvBankName.OnDblClick = [this](TQLListView&) { lvBankNameDblClick(); };
  lvThirdPart.OnDblClick = [this](TQLListView&) { lvThirdPartDblClick(); };
}

TPaymentFrm::~TPaymentFrm() {
  if (exitTimer_ != 0) WindowSystem().KillTimer(exitTimer_);
}

void TPaymentFrm::DeferExit(void (TPaymentFrm::*handler)()) {
  if (filling_) return;
  RunPendingExit();
  pendingExit_ = handler;
  if (exitTimer_ == 0) exitTimer_ = WindowSystem().SetTimer(10, [this] { RunPendingExit(); });
}

void TPaymentFrm::RunPendingExit() {
  if (exitTimer_ != 0) {
    WindowSystem().KillTimer(exitTimer_);
    exitTimer_ = 0;
  }
  void (TPaymentFrm::*handler)() = pendingExit_;
  pendingExit_ = nullptr;
  if (handler == nullptr || !IsShowing()) return;
  // Skipped when the operator leaves for the exit or clear button, and the
  // payee look-up when the operator goes to choose from the payee list.
  const TQLControl* target = ActiveControl();
  if (target == &btnExit || target == &btnDelList) return;
  if (handler == &TPaymentFrm::edPTOREVACCExit && target == &lvThirdPart) return;
  (this->*handler)();
}

void TPaymentFrm::SetUpControls() {
  SetUpBox(cbxPayMod, "OPRTYP", "OPRNAM", "APPAYMOD", true);
  SetUpBox(cbxPTOPAYTYP, "PAYTYP", "C_PAYTYP", "APPAYTY2", true);
  edPTOBNKIAC.DataField = "CLTACC";
  edPTOBNKIAC.SetTextType(ttAccountNo);
  edPTOBNKIAC.TextFormat().MaxLength = 35;
  edPTOBNKIAC.TextFormat().ContainsExtraChar = false;  // digits and letters only
  Require(edPTOBNKIAC);
  edInnerAccount.DataField = "INNACC";
  edInnerAccount.TextFormat().MaxLength = 20;
  edPTOREFNBR.DataField = "REFNBR";
  edPTOREFNBR.TextFormat().MaxLength = 30;
  edPTOREFNBR.TextFormat().ContainsChinese = false;
  edRATCOD.DataField = "PLNNBR";
  edRATCOD.SetReadOnly(true);
  SetUpBox(cbxRATCOD, "ITMNBR", "ITMNAM");

  edPTOREVACC.DataField = "REVACC";
  edPTOREVACC.SetTextType(ttAccountNo);
  edPTOREVACC.TextFormat().MaxLength = 35;
  Require(edPTOREVACC);
  edPTOREVNAM.DataField = "REVNAM";
  edPTOREVNAM.TextFormat().MaxLength = 200;
  edREVBNK.DataField = "REVBNK";
  edREVBNK.TextFormat().MaxLength = 200;
  SetUpBox(cbxBNKTYP, "BNKTYP", "C_BNKTYP", "APBNKTYP", true);
  SetUpBox(cbxPTOREVPRV, "", "REVPRV");  // the province's name
  cbxPTOREVPRV.SetAllowFreeText(true);
  SetUpBox(cbxPTOREVCIT, "", "REVCIT");
  cbxPTOREVCIT.SetAllowFreeText(true);
  SetUpBox(cbxBNKPRM, "BNKPRM", "REVARE");
  edBRDNBR.DataField = "BRDNBR";
  edBRDNBR.SetTextType(ttDigit);
  edBRDNBR.TextFormat().MaxLength = 12;
  edBRDNBR.TextFormat().MinLength = 12;
  SetUpBox(cbxCTYFLG, "CTYFLG", "", "APPAYCHL");
  SetUpBox(cbxCopFlg, "COPFLG", "", "APCOPFLG");
  SetUpBox(cbxRevTyp, "REVTYP", "C_REVTYP");
  edPTOREVEML.DataField = "REVEML";
  edPTOREVEML.SetTextType(ttEmail);
  edPTOREVMOB.DataField = "REVMOB";
  edPTOREVMOB.SetTextType(ttMobilePhone);
  cbSAVFLG.DataField = "SAVFLG";
  cbSAVFLG.SetChecked(true);

  medPTOTRSAMT.DataField = "TRSAMT";
  medPTOTRSAMT.TextFormat().MaxLength = 17;
  Require(medPTOTRSAMT);
  // The usage is the text the payee reads, typed or taken from the list.
  SetUpBox(cbxUsage, "", "TRSUSE", nullptr, true);
  cbxUsage.SetShowType(TComboShowType::Text);
  cbxUsage.SetAllowFreeText(true);
  SetUpBox(cbxEXTTX1, "", "EXTTX1");
  cbxEXTTX1.SetShowType(TComboShowType::Text);
  cbxEXTTX1.SetAllowFreeText(true);
  cbxEXTTX1.TextFormat.MaxLength = kUsageMaxLength;

  SetUpBox(cbxOPRMOD, "OPRMOD", "C_OPRMOD", nullptr, true);
  cbPAYSON.DataField = "PAYSON";
  SetUpBox(cbxTRASTY, "TRASTY", "C_TRASTY");
  cbOrnTtn.DataField = "ORNTTN";
  cbGrdFlg.DataField = "GRDFLG";
  edtIntDat.DataField = "INTDAT";
  edtIntDat.SetTextType(ttDate);
  dtEPTDAT.DataField = "EPTDAT";
  dtEPTDAT.SetTextType(ttDate);
  dtEPTTIM.DataField = "EPTTIM";
  dtEPTTIM.SetTextType(ttTime);
  SetUpBox(cbxTrsCat, "TRSCAT", "C_TRSCAT", "APTRSCTG");
  cbxCRSITF.DataField = "CRSITF";
  SetUpBox(cbxBusType, "BUSTYP", "C_BUSTYP", "APEXPBUS");
  dtExpFd1.DataField = "EXPFD1";
  dtExpFd1.SetTextType(ttDate);
  SetUpBox(cbxExpFd2, "EXPFD2", "C_EXPFD2", "APREVTYP");
  SetUpBox(cbxExpFd3, "EXPFD3", "C_EXPFD3", "APBILFLG");

  // The record. The plan field shows the plan item, whose keys the record
  // keeps itself; the plan combo box is a field only where it chooses the
  // item (InitCapitalPlan). What the window hides by its own choice (the
  // inner account, the transfer method, the insurance panel ...) carries
  // nothing; a field hidden by a control-info rule keeps its value.
  binding_.SetBound(edRATCOD, false);
  binding_.SetBound(cbxRATCOD, false);
  for (const TQLControl* hidden : std::initializer_list<const TQLControl*>{
           &edInnerAccount, &edBRDNBR, &cbxRevTyp, &cbxTRASTY, &cbxTrsCat, &cbxCRSITF, &pnlInsurance})
    binding_.SetHidden(*hidden, THiddenField::Empty);
  binding_.SetDefault(cbxPayMod, kDefaultPayType);
  binding_.SetDefault(cbxBusType, "0");
  binding_.SetDefault(cbSAVFLG, "Y");
  // A stored payment's own channel and bank number stay offered.
  binding_.SetAddsRecordItem(cbxOPRMOD, true);
  binding_.SetAddsRecordItem(cbxBNKPRM, true);

  webPayInfo.SetReadOnly(true);
  btnView.SetHint("查看已经办业务");
  btnSearchRevBnk.SetHint("查询开户行");
  btnAutoBnkPrm.SetHint("自动匹配");
  lvThirdPart.SetHint("双击选中收方客户");
  lblEptHint.SetHint("期望日期和时间只对直连提交的业务有效!");

  lvThirdPart.Title = "收方客户";
  lvThirdPart.SetColumns(kThirdPartKeys,
                         {"账号", "名称", "开户行名称", "银行类型", "省", "市", "所属客户号", "对公对私标志", "备注"});
  lvBankName.Title = "开户行";
  lvBankName.SetColumns("WHLNAM", {"全称"});
}

void TPaymentFrm::Arrange() {
  gbPayer.Add(cbxPayMod);
  gbPayer.Add(cbxPTOPAYTYP);
  gbPayer.Add(edPTOBNKIAC);
  gbPayer.Add(btnPayAccHelp);
  gbPayer.Add(btnView);
  gbPayer.Add(lblAccInfo);
  gbPayer.Add(edInnerAccount);
  gbPayer.Add(btnInnerActHelp);
  gbPayer.Add(edPTOREFNBR);
  gbPayer.Add(edRATCOD);
  gbPayer.Add(btnPlnHelp);
  gbPayer.Add(btnPlnClear);
  gbPayer.Add(cbxRATCOD);

  gbPayee.Add(edPTOREVACC);
  gbPayee.Add(btnRevAccHelp);
  gbPayee.Add(lvThirdPart);
  gbPayee.Add(edPTOREVNAM);
  gbPayee.Add(edREVBNK);
  gbPayee.Add(btnSearchRevBnk);
  gbPayee.Add(lvBankName);
  gbPayee.Add(cbxBNKTYP);
  gbPayee.Add(cbxPTOREVPRV);
  gbPayee.Add(cbxPTOREVCIT);
  gbPayee.Add(cbxBNKPRM);
  gbPayee.Add(btnQryBnkPrm);
  gbPayee.Add(btnAutoBnkPrm);
  gbPayee.Add(edBRDNBR);
  gbPayee.Add(btnBrdNbrHelp);
  gbPayee.Add(cbxCTYFLG);
  gbPayee.Add(cbxCopFlg);
  gbPayee.Add(cbxRevTyp);
  gbPayee.Add(edPTOREVEML);
  gbPayee.Add(edPTOREVMOB);
  gbPayee.Add(cbSAVFLG);

  gbAmount.Add(medPTOTRSAMT);
  gbAmount.Add(cbxUsage);
  gbAmount.Add(cbxEXTTX1);

  gbOther.Add(cbxOPRMOD);
  gbOther.Add(cbPAYSON);
  gbOther.Add(cbxTRASTY);
  gbOther.Add(cbOrnTtn);
  gbOther.Add(cbGrdFlg);
  gbOther.Add(edtIntDat);
  gbOther.Add(dtEPTDAT);
  gbOther.Add(dtEPTTIM);
  gbOther.Add(lblEptHint);
  gbOther.Add(cbxTrsCat);
  gbOther.Add(cbxCRSITF);
  gbOther.Add(cbxBusType);
  pnlInsurance.Add(dtExpFd1);
  pnlInsurance.Add(cbxExpFd2);
  pnlInsurance.Add(cbxExpFd3);
  gbOther.Add(pnlInsurance);

  pnlEntry.Add(gbPayer);
  pnlEntry.Add(gbPayee);
  pnlEntry.Add(gbAmount);
  pnlEntry.Add(gbOther);
  Root().Add(pnlEntry);
  pnInfo.Add(webPayInfo);
  Root().Add(pnInfo);
  pnlButtons.Add(btnAdd);
  pnlButtons.Add(btnDelList);
  pnlButtons.Add(btnHelp);
  pnlButtons.Add(btnExit);
  Root().Add(pnlButtons);

  // Shown only when a rule or a choice asks for them.
  lvThirdPart.SetVisible(false);
  lvBankName.SetVisible(false);
  edInnerAccount.SetVisible(false);
  btnInnerActHelp.SetVisible(false);
  cbxTRASTY.SetVisible(false);
  cbxCRSITF.SetVisible(false);
  pnlInsurance.SetVisible(false);
}

void TPaymentFrm::SetOpener(TPaymentMode mode, QLHandle opener, const QLProperty& record) {
  mode_ = mode;
  opener_ = opener;
  payment_.Open(mode, record);
}

// ---------------------------------------------------------------------------
// Initialisation

void TPaymentFrm::InitFormData() {
  if (mode_ == TPaymentMode::BatchAdd) btnAdd.SetCaption(Words("APPBO01"));
  if (mode_ == TPaymentMode::BatchEdit) btnAdd.SetCaption(Words("APPBO00"));
  InitCapitalPlan();
  FillProvinceBox(cbxPTOREVPRV);
  try {
    QLProperty request;
    request["TXTTYP"] = "USE";
    PublicMethod().QueryUsage(cbxUsage, request);
    cbxEXTTX1.SetItems(cbxUsage.Items());
  } catch (const TException& e) {
    // Without the list the usage is typed; the window stays usable.
    ShowErrorText(e.Message);
  }
  RebuildPayChannels();
  if (payment_.Changes()) {
    FillFromRecord(payment_.Opened());
  } else {
    filling_ = true;
    cbxPayMod.SelectKey(kDefaultPayType);
    cbxBusType.SelectKey("0");
    filling_ = false;
    cbxPayModChange();
  }
}

void TPaymentFrm::InitCapitalPlan() {
  payment_.PlanInUse = IsFlag("APCAPPLN", "HASOPR");
  const QLString planType = ModuleSysParamSource().SysParamValue("APCAPPLN", "PLANTYPE").Trim();
  payment_.PlanCombo = payment_.PlanInUse && planType == "0";
  const bool canBeEmpty = IsFlag("APCAPPLN", "CANEMPTY");
  edRATCOD.SetVisible(payment_.PlanInUse && !payment_.PlanCombo);
  btnPlnHelp.SetVisible(payment_.PlanInUse && !payment_.PlanCombo);
  btnPlnClear.SetVisible(payment_.PlanInUse && !payment_.PlanCombo);
  cbxRATCOD.SetVisible(payment_.PlanCombo);
  edRATCOD.SetCanBeEmpty(canBeEmpty);
  // Without the combo the read-only field carries the requirement; the
  // combo then only offers the items to choose from.
  cbxRATCOD.SetCanBeEmpty(payment_.PlanCombo ? canBeEmpty : true);
  binding_.SetBound(cbxRATCOD, payment_.PlanCombo);
  if (payment_.PlanCombo) PublicMethod().InitCapitalPlanCbx(cbxRATCOD, QLString());
}

void TPaymentFrm::btnPlnHelpClick() {
  QLString customer = payment_.Payer.GetValue("CLTNBR");
  if (customer.empty()) customer = GetSessionValue("CorpInfo.CltNbr");
  QLProperty planItems;
  try {
    PublicMethod().QueryCapital(customer, planItems);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  std::vector<TComboItem> items;
  for (const auto& [code, name] : planItems) items.push_back(TComboItem{code, name, QLProperty()});
  cbxRATCOD.SetItems(std::move(items));
  cbxRATCOD.SetVisible(true);
}

void TPaymentFrm::cbxRATCODChange() {
  if (payment_.PlanCombo || filling_ || cbxRATCOD.ItemIndex() < 0) return;
  payment_.ChoosePlanItem(cbxRATCOD.Key(), cbxRATCOD.Value());
  edRATCOD.SetText(payment_.PlanText());
  cbxRATCOD.SetVisible(false);
}

// ---------------------------------------------------------------------------
// Pay type and control information

QLString TPaymentFrm::PayType() const { return cbxPayMod.Key(); }

QLString TPaymentFrm::AccountingDate() const { return PlainDate(GetSessionValue("LoginInfo.AccDate")); }

void TPaymentFrm::cbxPayModChange() {
  lvThirdPart.SetVisible(false);
  ApplyControlInfo();
  const QLString payType = PayType();
  if (payType == "202") {
    edPTOREFNBR.SetCanBeEmpty(!IsFlag("APCENFLG", "REFNEED"));
    ShowInnerAccount(IsFlag("APINNPAY", "ISINNPAY"));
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
      text += Words(code);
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
  payInfoPage_ = FillFormatFile("_PaymentDirectHelpInfo.html", values);
  webPayInfo.SetText(HtmlToText(payInfoPage_));
}

// ---------------------------------------------------------------------------
// Payer account

void TPaymentFrm::edPTOBNKIACExit() {
  if (filling_) return;
  QueryPayerAccount();
}

void TPaymentFrm::Status(const QLString& code) { StatusBar.SetPanelText(1, code.empty() ? code : Words(code)); }

void TPaymentFrm::QueryPayerAccount() {
  const QLString account = edPTOBNKIAC.Text().Trim();
  if (account.empty()) {
    payment_.Payer.clear();
    bankConfig_.clear();
    payerBankType_.clear();
    lblAccInfo.SetCaption(QLString());
    return;
  }
  if (account == payment_.Payer.GetValue("BACNBR") && !payerBankType_.empty()) return;
  try {
    QLProperty request;
    request["BACNBR"] = account;
    request["ACTSEQ"] = payment_.Payer.GetValue("BACNBR") == account ? payment_.Payer.GetValue("ACTSEQ") : QLString();
    request["QRYFLG"] = "Y";
    QLProperty details;
    CommQueryRecord("ACBNKQYR", "ACBNKQYRX", "ACBNKQYRZ", request, details);
    if (details.empty()) throw TException("APPUB11");
    if (details.GetValue("BACNBR").empty()) details["BACNBR"] = account;
    payment_.Payer = details;
  } catch (const TException& e) {
    payment_.Payer.clear();
    payerBankType_.clear();
    lblAccInfo.SetCaption(QLString());
    ShowErrorText(e.Message);
    return;
  }
  payerBankType_ = payment_.Payer.GetValue("BLGBNK").Trim();
  const QLString currency = payment_.Payer.GetValue("CCYNBR");
  QLString bank = payment_.Payer.GetValue("OPNBNK");
  if (bank.empty()) bank = payment_.Payer.GetValue("BNKNAM");
  lblAccInfo.SetCaption(payment_.Payer.GetValue("ACTNAM") + "  " + bank + "  " + Words("APSPI10") + ": " +
                        ModuleSysParamSource().CurrencySign(currency) +
                        CurrencyToStrF(payment_.Payer.GetValue("AVLBAL")) + "  " + Words("APSPI11") + ": " +
                        payment_.Payer.GetValue("LUPDAT") + " " + payment_.Payer.GetValue("LUPTIM"));
  if (!currency.empty()) medPTOTRSAMT.SetMoneyName(currency);

  // The bank's own settings for the account: what it offers beyond the
  // standard (pay channels, transfer methods).
  Status("APPUB44");
  bankConfig_.clear();
  try {
    QLProperty request;
    request["ACTNBR"] = account;
    request["ACTSEQ"] = payment_.Payer.GetValue("ACTSEQ");
    QLPropertyVector settings;
    CommQuerySection("ACBNKCFG", "ACBNKCFGX", "ACBNKCFGY", request, settings);
    for (const QLProperty& setting : settings)
      bankConfig_[setting.GetValue("PARCOD").Trim()] = setting.GetValue("BNKINF").Trim();
  } catch (const TException&) {
    // An account without settings of its own uses the standard lists.
  }
  Status("APPUB45");
  RebuildPayChannels();
  RebuildTransferMethods();
  Status(QLString());
  ApplyControlInfo();
  RebuildHelpPage();
}

void TPaymentFrm::edInnerAccountExit() {
  const QLString account = edInnerAccount.Text().Trim();
  edInnerAccount.SetHint(QLString());
  if (account.empty() || !edInnerAccount.Visible()) return;
  try {
    const QLProperty inner = PublicMethod().GetInnerAccInfo(account, PaymentUseCode(PayType()));
    edInnerAccount.SetHint(inner.GetValue("ACTNAM"));
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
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
// Payee

void TPaymentFrm::edPTOREVACCChange() {
  if (filling_) return;
  lvThirdPart.SetVisible(false);
  StartPayeeLookup();
}

void TPaymentFrm::StartPayeeLookup() {
  // Too short a text starts nothing; a run of this window still going
  // keeps the newest wish and runs it next.
  payeeLookup_->Start(Handle(), PayType(), edPTOREVACC.Text().Trim(), edPTOREVNAM.Text().Trim());
}

void TPaymentFrm::AddPayeeMatch(const TPayeeMatch& match) {
  QLPropertyVector rows{match.Record};
  if (rows[0].GetValue("BNKTYPNM").empty()) TranslateCodes(rows, "BNKTYP", "BNKTYPNM", "APBNKTYP", cnSysParam);
  if (rows[0].GetValue("C_COPFLG").empty()) TranslateCodes(rows, "COPFLG", "C_COPFLG", "APCOPFLG", cnSysParam);
  lvThirdPart.AddRow(rows[0]);
}

bool TPaymentFrm::PayeeTyping() {
  const TQLControl* at = ActiveControl();
  return at == &edPTOREVACC || at == &edPTOREVNAM;
}

void TPaymentFrm::PayeeLookupFinished(int matches) {
  // The list helps while the operator is in the payee fields; once a
  // payee was chosen or the operator moved on it stays out of the way.
  if (!PayeeTyping()) return;
  lvThirdPart.SetVisible(matches > 0 && lvThirdPart.RowCount() > 0);
}

void TPaymentFrm::edPTOREVACCExit() {
  if (filling_) return;
  const QLString account = edPTOREVACC.Text().Trim();
  if (account.empty()) return;
  Status("APSTM53");
  try {
    if (PayType() == "204" && cbxRevTyp.Key() == "3") {
      // An inner transfer: the payee is one of the inner accounts.
      QLProperty inner = PublicMethod().GetInnerAccInfo(account, PaymentUseCode("204"));
      edPTOREVNAM.SetText(inner.GetValue("ACTNAM"));
    } else {
      QLProperty query;
      query["OTHACC"] = account;
      query["OTHQTY"] = "B";
      QLPropertyVector payees;
      PublicMethod().GetThirdPartyInfo(query, payees);
      if (payees.size() == 1) {
        FillPayee(payees[0]);
      } else if (payees.size() > 1) {
        TranslateCodes(payees, "BNKTYP", "BNKTYPNM", "APBNKTYP", cnSysParam);
        TranslateCodes(payees, "COPFLG", "C_COPFLG", "APCOPFLG", cnSysParam);
        lvThirdPart.SetRows(payees);
        lvThirdPart.SetVisible(true);
      }
    }
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
  Status(QLString());
}

void TPaymentFrm::lvThirdPartDblClick() {
  const int row = lvThirdPart.ItemIndex();
  if (row < 0) return;
  FillPayee(lvThirdPart.Row(row));
  lvThirdPart.SetVisible(false);
}

void TPaymentFrm::FillPayee(const QLProperty& payee) {
  filling_ = true;
  auto put = [](TQLEdit& edit, const QLString& value) { edit.SetText(value); };
  put(edPTOREVACC, payee.GetValue("OTHACC"));
  put(edPTOREVNAM, payee.GetValue("OTHNAM"));
  put(edREVBNK, payee.GetValue("OTHBNK"));
  if (!payee.GetValue("BNKTYP").empty()) cbxBNKTYP.SelectKey(payee.GetValue("BNKTYP").Trim());
  const QLString province = payee.GetValue("OTHPVC").Trim();
  if (!cbxPTOREVPRV.SelectKey(province)) cbxPTOREVPRV.SetText(province);
  const QLString city = payee.GetValue("OTHCTY").Trim();
  if (!cbxPTOREVCIT.SelectKey(city)) cbxPTOREVCIT.SetText(city);
  put(edBRDNBR, payee.GetValue("BRDNBR"));
  if (!payee.GetValue("COPFLG").empty()) cbxCopFlg.SelectKey(payee.GetValue("COPFLG").Trim());
  put(edPTOREVEML, payee.GetValue("OTHEML"));
  put(edPTOREVMOB, payee.GetValue("OTHPHN"));
  payment_.PayeeSequence = payee.GetValue("ACTSEQ");
  payeeClient_ = payee.GetValue("OTHCLT");
  filling_ = false;
}

void TPaymentFrm::cbxPTOREVPRVChange() {
  const QLString province = cbxPTOREVPRV.ItemIndex() >= 0 ? cbxPTOREVPRV.Key() : QLString();
  if (province.empty()) {
    cbxPTOREVCIT.Clear();
    return;
  }
  FillCityBox(cbxPTOREVCIT, province);
}

void TPaymentFrm::edBRDNBRExit() {
  if (filling_) return;
  const QLString number = edBRDNBR.Text().Trim();
  if (number.empty()) return;
  QLPropertyVector branches;
  try {
    QLProperty request;
    request["BRDNBR"] = number;
    CommQuerySection("SYBRAQRY", "SYBRAQRYX", "SYBRADTAY", request, branches);
  } catch (const TException&) {
    ShowErrorText("APPUB62");
    return;
  }
  if (branches.empty()) {
    ShowErrorText("APPUB61");
    return;
  }
  const QLProperty& branch = branches[0];
  if (!cbxPTOREVPRV.SelectKey(branch.GetValue("PVCCOD").Trim())) cbxPTOREVPRV.SetText(branch.GetValue("PVCCOD"));
  if (!cbxPTOREVCIT.SelectKey(branch.GetValue("CTYCOD").Trim())) cbxPTOREVCIT.SetText(branch.GetValue("CTYCOD"));
  edREVBNK.SetText(branch.GetValue("WHLNAM"));
  payeeBankNumber_ = branch.GetValue("BNKNBR");
}

void TPaymentFrm::btnSearchRevBnkClick() {
  const QLString keyword = edREVBNK.Text().Trim();
  if (keyword.empty()) {
    ShowErrorText("APPBO43");
    return;
  }
  QLPropertyVector banks;
  try {
    QLProperty request;
    request["WHLNAM"] = keyword;
    if (cbxPTOREVCIT.ItemIndex() >= 0) request["CTYCOD"] = cbxPTOREVCIT.Key();
    CommQuerySection("SYBRAQRY", "SYBRAQRYX", "SYBRADTAY", request, banks);
  } catch (const TException&) {
    ShowErrorText("APPBO41");
    return;
  }
  if (banks.empty()) {
    lvBankName.Clear();
    lvBankName.SetVisible(false);
    ShowErrorText("APPBO42");
    return;
  }
  lvBankName.SetRows(banks);
  lvBankName.SetVisible(true);
}

void TPaymentFrm::lvBankNameDblClick() {
  const int row = lvBankName.ItemIndex();
  if (row < 0) return;
  const QLProperty bank = lvBankName.Row(row);
  edREVBNK.SetText(bank.GetValue("WHLNAM"));
  edBRDNBR.SetText(bank.GetValue("BRDNBR"));
  if (cbxPTOREVPRV.SelectKey(bank.GetValue("PVCCOD").Trim())) cbxPTOREVCIT.SelectKey(bank.GetValue("CTYCOD").Trim());
  payeeBankNumber_ = bank.GetValue("BNKNBR");
  lvBankName.SetVisible(false);
}

void TPaymentFrm::btnBrdNbrHelpClick() {
  QLPropertyVector branches;
  try {
    if (!SelectBankBranch(cbxBNKTYP.Key(), cbxPTOREVPRV.Key(), cbxPTOREVCIT.Key(), edREVBNK.Text(), branches))
      return;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  edBRDNBR.SetText(branches[0].GetValue("BRDNBR"));
  if (edBRDNBR.CheckSelf()) edBRDNBRExit();
}

void TPaymentFrm::QueryBankNumbers(bool dropDown) {
  try {
    if (!QueryBankParams(cbxBNKTYP.Key(), cbxPTOREVPRV.Value(), cbxPTOREVCIT.Value(), cbxBNKPRM)) return;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  if (dropDown && cbxBNKPRM.ItemIndex() < 0 && cbxBNKPRM.Count() > 0) cbxBNKPRM.SetItemIndex(0);
}

// ---------------------------------------------------------------------------
// Dialogs

void TPaymentFrm::btnPayAccHelpClick() {
  QLPropertyVector accounts;
  QLProperty filter;
  filter["USECOD"] = PaymentUseCode(PayType());
  try {
    if (!SelectAccount(filter, false, accounts)) return;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  edPTOBNKIAC.SetText(accounts[0].GetValue("BACNBR"));
  payment_.Payer.clear();
  payment_.Payer["BACNBR"] = accounts[0].GetValue("BACNBR");
  payment_.Payer["ACTSEQ"] = accounts[0].GetValue("ACTSEQ");
  payerBankType_.clear();
  QueryPayerAccount();
}

void TPaymentFrm::btnRevAccHelpClick() {
  QLPropertyVector accounts;
  QLProperty filter;
  filter["USECOD"] = PaymentUseCode(PayType());
  try {
    if (!SelectAccount(filter, true, accounts)) return;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  // One of the company's own accounts as the payee, in the saved payee's keys.
  const QLProperty& a = accounts[0];
  QLProperty payee;
  payee["OTHACC"] = a.GetValue("BACNBR");
  payee["OTHNAM"] = a.GetValue("ACTNAM");
  payee["OTHBNK"] = a.GetValue("OPNBNK").empty() ? a.GetValue("BNKNAM") : a.GetValue("OPNBNK");
  payee["BNKTYP"] = a.GetValue("BLGBNK").empty() ? a.GetValue("BNKTYP") : a.GetValue("BLGBNK");
  payee["OTHPVC"] = a.GetValue("PVCCOD");
  payee["OTHCTY"] = a.GetValue("CTYCOD");
  payee["BRDNBR"] = a.GetValue("BRDNBR");
  payee["COPFLG"] = "1";
  payee["ACTSEQ"] = a.GetValue("ACTSEQ");
  FillPayee(payee);
}

void TPaymentFrm::btnInnerActHelpClick() {
  QLPropertyVector accounts;
  QLProperty filter;
  filter["USECOD"] = PaymentUseCode(PayType());
  try {
    if (!SelectInnerAccount(filter, false, accounts)) return;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  edInnerAccount.SetText(accounts[0].GetValue("ACTNBR"));
}

void TPaymentFrm::btnViewClick() {
  if (payment_.Payer.GetValue("BACNBR").empty()) return;
  if (!IsWindowClassRegistered("TViewTransactions")) return;
  std::unique_ptr<TWindowModel> view = CreateWindowOfClass("TViewTransactions", payment_.Payer.GetValue("BACNBR"));
  if (auto* window = dynamic_cast<TBaseTemplateFrm*>(view.get())) window->ShowModal();
}

void TPaymentFrm::btnPlnClearClick() {
  payment_.Plan.clear();
  edRATCOD.SetText(QLString());
}

void TPaymentFrm::btnHelpClick() {
  QLProperty values;
  values["PAYTYPE"] = cbxPayMod.Text();
  const QLString page = FillFormatFile("_PaymentExplanation.html", values);
  ResultDisplay().ShowResultFrm(Caption(), HtmlToText(page));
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

void TPaymentFrm::btnAddClick() { Submit(); }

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
  return WindowSystem().MessageBox(Words(text), Caption(), MB_YESNO | MB_ICONQUESTION) == IDYES;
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

    for (;;) {
      const TPaymentAnswer answer =
          ReadPaymentAnswer(ModuleQLCom().CommString("APPAYSAV", PaymentPacket(record, useCode), kQLComExchangeMode));
      if (answer.Stored()) {
        ShowInfoText("APPUB38  ;" + answer.BusNbr);
        return true;
      }
      // A warning the operator may confirm once: the record goes again,
      // marked as confirmed.
      if (answer.Confirmable() && record.GetValue("SETNBR") != "1") {
        if (!Ask(answer.Message.Trim().empty() ? answer.Code : answer.Message)) return false;
        record["SETNBR"] = "1";
        continue;
      }
      ShowErrorText(answer.ErrorText());
      return false;
    }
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

void TPaymentFrm::ClearForNext() {
  const QLString payType = PayType();
  const QLString payer = edPTOBNKIAC.Text();
  const QLString inner = edInnerAccount.Text();
  const QLProperty payerAccount = payment_.Payer;

  filling_ = true;
  pnlEntry.ForEachDescendant([](TQLControl& control) {
    if (control.Kind() == TControlKind::Edit || control.Kind() == TControlKind::MoneyEdit ||
        control.Kind() == TControlKind::ComboBox)
      control.ClearText();
  });
  for (TQLCheckBox* box : {&cbPAYSON, &cbOrnTtn, &cbGrdFlg, &cbxCRSITF}) box->SetChecked(false);
  cbSAVFLG.SetChecked(true);
  lvThirdPart.Clear();
  lvThirdPart.SetVisible(false);
  lvBankName.Clear();
  lvBankName.SetVisible(false);
  cbxPTOREVCIT.Clear();
  payment_.ClearPayee();
  payeeClient_.clear();
  payeeBankNumber_.clear();
  cbxPayMod.SelectKey(payType.empty() ? QLString(kDefaultPayType) : payType);
  cbxBusType.SelectKey("0");
  filling_ = false;
  cbxPayModChange();

  // The next payment leaves from the same payer.
  filling_ = true;
  edPTOBNKIAC.SetText(payer);
  if (edInnerAccount.Visible()) edInnerAccount.SetText(inner);
  filling_ = false;
  payment_.Payer = payerAccount;
  payerBankType_.clear();  // re-checked: the account's details are asked again
  if (!payer.Trim().empty()) QueryPayerAccount();
  if (edInnerAccount.Visible() && !inner.Trim().empty()) edInnerAccountExit();
  RebuildPayChannels();
}

void TPaymentFrm::btnDelListClick() {
  if (payment_.Changes()) {
    ClearForNext();
    FillFromRecord(payment_.Opened());
    return;
  }
  ClearForNext();
  if (mode_ == TPaymentMode::Entry) {
    // The initial state: no payer either.
    edPTOBNKIAC.SetText(QLString());
    edInnerAccount.SetText(QLString());
    QueryPayerAccount();
  }
}

// ---------------------------------------------------------------------------
// Messages

intptr_t TPaymentFrm::WndProc(unsigned message, uintptr_t wParam, intptr_t lParam) {
  // The look-up worker's messages (2324 to 2328), when they come this way.
  if (message >= WM_PAYEE_SEARCH_STARTED && message <= WM_PAYEE_MATCH_OTHER &&
      payeeLookup_->HandleMessage(message, wParam, lParam))
    return 1;
  return TTemplateFrm::WndProc(message, wParam, lParam);
}
