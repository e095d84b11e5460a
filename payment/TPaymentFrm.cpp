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

void SetUpBox(TQLComboBox& box, const char* field, const char* table, bool required = false) {
  box.DataField = field;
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
QLString ShownValue(const TQLComboBox& box) { return box.Visible() ? box.Value() : QLString(); }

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
  cbxPTOREVPRV.OnChange = [this](TQLComboBox&) {
    if (!filling_) cbxPTOREVPRVChange();
  };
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
  SetUpBox(cbxPayMod, "OPRTYP", "APPAYMOD", true);
  SetUpBox(cbxPTOPAYTYP, "PAYTYP", "APPAYTY2", true);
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
  SetUpBox(cbxRATCOD, "ITMNBR", nullptr);

  edPTOREVACC.DataField = "REVACC";
  edPTOREVACC.SetTextType(ttAccountNo);
  edPTOREVACC.TextFormat().MaxLength = 35;
  Require(edPTOREVACC);
  edPTOREVNAM.DataField = "REVNAM";
  edPTOREVNAM.TextFormat().MaxLength = 200;
  edREVBNK.DataField = "REVBNK";
  edREVBNK.TextFormat().MaxLength = 200;
  SetUpBox(cbxBNKTYP, "BNKTYP", "APBNKTYP", true);
  SetUpBox(cbxPTOREVPRV, "REVPRV", nullptr);
  cbxPTOREVPRV.SetAllowFreeText(true);
  SetUpBox(cbxPTOREVCIT, "REVCIT", nullptr);
  cbxPTOREVCIT.SetAllowFreeText(true);
  SetUpBox(cbxBNKPRM, "BNKPRM", nullptr);
  edBRDNBR.DataField = "BRDNBR";
  edBRDNBR.SetTextType(ttDigit);
  edBRDNBR.TextFormat().MaxLength = 12;
  edBRDNBR.TextFormat().MinLength = 12;
  SetUpBox(cbxCTYFLG, "CTYFLG", "APPAYCHL");
  SetUpBox(cbxCopFlg, "COPFLG", "APCOPFLG");
  SetUpBox(cbxRevTyp, "REVTYP", nullptr);
  edPTOREVEML.DataField = "REVEML";
  edPTOREVEML.SetTextType(ttEmail);
  edPTOREVMOB.DataField = "REVMOB";
  edPTOREVMOB.SetTextType(ttMobilePhone);
  cbSAVFLG.SetChecked(true);

  medPTOTRSAMT.DataField = "TRSAMT";
  medPTOTRSAMT.TextFormat().MaxLength = 17;
  Require(medPTOTRSAMT);
  // The usage is the text the payee reads, typed or taken from the list.
  SetUpBox(cbxUsage, "TRSUSE", nullptr, true);
  cbxUsage.SetShowType(TComboShowType::Text);
  cbxUsage.SetAllowFreeText(true);
  SetUpBox(cbxEXTTX1, "EXTTX1", nullptr);
  cbxEXTTX1.SetShowType(TComboShowType::Text);
  cbxEXTTX1.SetAllowFreeText(true);
  cbxEXTTX1.TextFormat.MaxLength = kUsageMaxLength;

  SetUpBox(cbxOPRMOD, "OPRMOD", nullptr, true);
  SetUpBox(cbxTRASTY, "TRASTY", nullptr);
  edtIntDat.DataField = "INTDAT";
  edtIntDat.SetTextType(ttDate);
  dtEPTDAT.DataField = "EPTDAT";
  dtEPTDAT.SetTextType(ttDate);
  dtEPTTIM.DataField = "EPTTIM";
  dtEPTTIM.SetTextType(ttTime);
  SetUpBox(cbxTrsCat, "TRSCAT", "APTRSCTG");
  SetUpBox(cbxBusType, "BUSTYP", "APEXPBUS");
  dtExpFd1.DataField = "EXPFD1";
  dtExpFd1.SetTextType(ttDate);
  SetUpBox(cbxExpFd2, "EXPFD2", "APREVTYP");
  SetUpBox(cbxExpFd3, "EXPFD3", "APBILFLG");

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
  openerRecord_ = record;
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
  if (mode_ == TPaymentMode::Change || mode_ == TPaymentMode::BatchEdit) {
    FillFromRecord(openerRecord_);
  } else {
    filling_ = true;
    cbxPayMod.SelectKey(kDefaultPayType);
    cbxBusType.SelectKey("0");
    filling_ = false;
    cbxPayModChange();
  }
}

void TPaymentFrm::InitCapitalPlan() {
  planInUse_ = IsFlag("APCAPPLN", "HASOPR");
  const QLString planType = ModuleSysParamSource().SysParamValue("APCAPPLN", "PLANTYPE").Trim();
  planCombo_ = planInUse_ && planType == "0";
  const bool canBeEmpty = IsFlag("APCAPPLN", "CANEMPTY");
  edRATCOD.SetVisible(planInUse_ && !planCombo_);
  btnPlnHelp.SetVisible(planInUse_ && !planCombo_);
  btnPlnClear.SetVisible(planInUse_ && !planCombo_);
  cbxRATCOD.SetVisible(planCombo_);
  edRATCOD.SetCanBeEmpty(canBeEmpty);
  // Without the combo the read-only field carries the requirement; the
  // combo then only offers the items to choose from.
  cbxRATCOD.SetCanBeEmpty(planCombo_ ? canBeEmpty : true);
  if (planCombo_) PublicMethod().InitCapitalPlanCbx(cbxRATCOD, QLString());
}

void TPaymentFrm::btnPlnHelpClick() {
  QLString customer = payerAccount_.GetValue("CLTNBR");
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
  if (planCombo_ || filling_ || cbxRATCOD.ItemIndex() < 0) return;
  plan_.clear();
  plan_["ITMNBR"] = cbxRATCOD.Key();
  plan_["ITMNAM"] = cbxRATCOD.Value();
  edRATCOD.SetText(cbxRATCOD.Value() + " (" + cbxRATCOD.Key() + ")");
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
    payerAccount_.clear();
    bankConfig_.clear();
    payerBankType_.clear();
    lblAccInfo.SetCaption(QLString());
    return;
  }
  if (account == payerAccount_.GetValue("BACNBR") && !payerBankType_.empty()) return;
  try {
    QLProperty request;
    request["BACNBR"] = account;
    request["ACTSEQ"] = payerAccount_.GetValue("BACNBR") == account ? payerAccount_.GetValue("ACTSEQ") : QLString();
    request["QRYFLG"] = "Y";
    QLProperty details;
    CommQueryRecord("ACBNKQYR", "ACBNKQYRX", "ACBNKQYRZ", request, details);
    if (details.empty()) throw TException("APPUB11");
    if (details.GetValue("BACNBR").empty()) details["BACNBR"] = account;
    payerAccount_ = details;
  } catch (const TException& e) {
    payerAccount_.clear();
    payerBankType_.clear();
    lblAccInfo.SetCaption(QLString());
    ShowErrorText(e.Message);
    return;
  }
  payerBankType_ = payerAccount_.GetValue("BLGBNK").Trim();
  const QLString currency = payerAccount_.GetValue("CCYNBR");
  QLString bank = payerAccount_.GetValue("OPNBNK");
  if (bank.empty()) bank = payerAccount_.GetValue("BNKNAM");
  lblAccInfo.SetCaption(payerAccount_.GetValue("ACTNAM") + "  " + bank + "  " + Words("APSPI10") + ": " +
                        ModuleSysParamSource().CurrencySign(currency) +
                        CurrencyToStrF(payerAccount_.GetValue("AVLBAL")) + "  " + Words("APSPI11") + ": " +
                        payerAccount_.GetValue("LUPDAT") + " " + payerAccount_.GetValue("LUPTIM"));
  if (!currency.empty()) medPTOTRSAMT.SetMoneyName(currency);

  // The bank's own settings for the account: what it offers beyond the
  // standard (pay channels, transfer methods).
  Status("APPUB44");
  bankConfig_.clear();
  try {
    QLProperty request;
    request["ACTNBR"] = account;
    request["ACTSEQ"] = payerAccount_.GetValue("ACTSEQ");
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
  if (direct.empty()) direct = payerAccount_.GetValue("BCPFLG").Trim().UpperCase();
  const QLString version = payerAccount_.GetValue("VERSON").Trim();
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
    if (bank == "ZKC") group = IsFlagSet(payerAccount_.GetValue("BCPFLG")) ? "APTRAST5" : "APTRAST2";
  }
  FillParameterBox(cbxTRASTY, group);
  // An account that records the interbank number keeps to the ordinary and
  // real-time methods, the ones that carry it.
  if (IsFlagSet(payerAccount_.GetValue("RCDBRD"))) {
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
  filling_ = false;
  cbxPTOREVPRVChange();
  filling_ = true;
  const QLString city = payee.GetValue("OTHCTY").Trim();
  if (!cbxPTOREVCIT.SelectKey(city)) cbxPTOREVCIT.SetText(city);
  put(edBRDNBR, payee.GetValue("BRDNBR"));
  if (!payee.GetValue("COPFLG").empty()) cbxCopFlg.SelectKey(payee.GetValue("COPFLG").Trim());
  put(edPTOREVEML, payee.GetValue("OTHEML"));
  put(edPTOREVMOB, payee.GetValue("OTHPHN"));
  payeeSequence_ = payee.GetValue("ACTSEQ");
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
  filling_ = true;
  if (!cbxPTOREVPRV.SelectKey(branch.GetValue("PVCCOD").Trim())) cbxPTOREVPRV.SetText(branch.GetValue("PVCCOD"));
  filling_ = false;
  cbxPTOREVPRVChange();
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
  filling_ = true;
  edBRDNBR.SetText(bank.GetValue("BRDNBR"));
  if (cbxPTOREVPRV.SelectKey(bank.GetValue("PVCCOD").Trim())) {
    filling_ = false;
    cbxPTOREVPRVChange();
    cbxPTOREVCIT.SelectKey(bank.GetValue("CTYCOD").Trim());
  }
  filling_ = false;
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
  payerAccount_.clear();
  payerAccount_["BACNBR"] = accounts[0].GetValue("BACNBR");
  payerAccount_["ACTSEQ"] = accounts[0].GetValue("ACTSEQ");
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
  if (payerAccount_.GetValue("BACNBR").empty()) return;
  if (!IsWindowClassRegistered("TViewTransactions")) return;
  std::unique_ptr<TWindowModel> view = CreateWindowOfClass("TViewTransactions", payerAccount_.GetValue("BACNBR"));
  if (auto* window = dynamic_cast<TBaseTemplateFrm*>(view.get())) window->ShowModal();
}

void TPaymentFrm::btnPlnClearClick() {
  plan_.clear();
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

QLProperty TPaymentFrm::BuildRecord() const {
  // A record the opener gave keeps its own keys (a batch row's number, a
  // stored business's number); the fields overwrite the rest.
  QLProperty r = (mode_ == TPaymentMode::Change || mode_ == TPaymentMode::BatchEdit) ? openerRecord_ : QLProperty();
  // The payer's details; the opener's record fills the gaps only for its
  // own account.
  const bool openersAccount = (mode_ == TPaymentMode::Change || mode_ == TPaymentMode::BatchEdit) &&
                              edPTOBNKIAC.Text().Trim() == openerRecord_.GetValue("CLTACC").Trim();
  auto payer = [&](const char* key) {
    QLString value = payerAccount_.GetValue(key);
    return value.empty() && openersAccount ? openerRecord_.GetValue(key) : value;
  };
  r["OPRTYP"] = cbxPayMod.Key();
  r["OPRNAM"] = cbxPayMod.Value();
  r["PAYTYP"] = cbxPTOPAYTYP.Key();
  r["C_PAYTYP"] = cbxPTOPAYTYP.Value();
  r["CLTACC"] = edPTOBNKIAC.Text().Trim();
  r["INNACC"] = edInnerAccount.Visible() ? edInnerAccount.Text().Trim() : QLString();
  r["REFNBR"] = edPTOREFNBR.Text().Trim();
  r["CCYNBR"] = payer("CCYNBR");
  r["ACTSEQ"] = payer("ACTSEQ");
  r["CLTNBR"] = payer("CLTNBR");
  r["TRSAMT"] = medPTOTRSAMT.Text().Trim();
  r["TRSUSE"] = cbxUsage.Text().Trim();
  r["EXTTX1"] = cbxEXTTX1.Text().Trim();
  r["REVACC"] = edPTOREVACC.Text().Trim();
  r["REVNAM"] = edPTOREVNAM.Text().Trim();
  r["RCTSEQ"] = payeeSequence_;
  r["REVBNK"] = edREVBNK.Text().Trim();
  r["BNKTYP"] = cbxBNKTYP.Key();
  r["C_BNKTYP"] = cbxBNKTYP.Value();
  r["REVPRV"] = cbxPTOREVPRV.Value();
  r["REVCIT"] = cbxPTOREVCIT.Value();
  r["BNKPRM"] = cbxBNKPRM.Key();
  r["REVARE"] = cbxBNKPRM.Value();
  r["BRDNBR"] = edBRDNBR.Visible() ? edBRDNBR.Text().Trim() : QLString();
  r["CTYFLG"] = cbxCTYFLG.Key();
  r["PAYSON"] = cbPAYSON.FlagText();
  r["OPRMOD"] = cbxOPRMOD.Key();
  r["C_OPRMOD"] = cbxOPRMOD.Value();
  r["COPFLG"] = cbxCopFlg.Key();
  // The transfer methods follow the payer's bank. Until that bank is known
  // (a record opened for a change, its account not looked up) the record's
  // own method stays: a change of the amount must not drop it.
  if (!(openersAccount && payerBankType_.empty() && !cbxTRASTY.Visible())) {
    r["TRASTY"] = ShownKey(cbxTRASTY);
    r["C_TRASTY"] = ShownValue(cbxTRASTY);
  }
  r["ORNTTN"] = cbOrnTtn.FlagText();
  r["GRDFLG"] = cbGrdFlg.FlagText();
  r["INTDAT"] = RecordDate(edtIntDat.Text());
  r["EPTDAT"] = RecordDate(dtEPTDAT.Text());
  r["EPTTIM"] = dtEPTTIM.Text().Trim();
  r["REVEML"] = edPTOREVEML.Text().Trim();
  r["REVMOB"] = edPTOREVMOB.Text().Trim();
  r["SAVFLG"] = cbSAVFLG.FlagText();
  r["BUSTYP"] = cbxBusType.Key();
  r["C_BUSTYP"] = cbxBusType.Value();
  const bool insurance = pnlInsurance.Visible();
  r["EXPFD1"] = insurance ? RecordDate(dtExpFd1.Text()) : QLString();
  r["EXPFD2"] = insurance ? cbxExpFd2.Key() : QLString();
  r["C_EXPFD2"] = insurance ? cbxExpFd2.Value() : QLString();
  r["EXPFD3"] = insurance ? cbxExpFd3.Key() : QLString();
  r["C_EXPFD3"] = insurance ? cbxExpFd3.Value() : QLString();
  r["TRSCAT"] = ShownKey(cbxTrsCat);
  r["C_TRSCAT"] = ShownValue(cbxTrsCat);
  r["REVTYP"] = ShownKey(cbxRevTyp);
  r["C_REVTYP"] = ShownValue(cbxRevTyp);
  r["CRSITF"] = cbxCRSITF.Visible() ? cbxCRSITF.FlagText() : QLString();
  if (planCombo_) {
    r["ITMNBR"] = cbxRATCOD.Key();
    r["ITMNAM"] = cbxRATCOD.Value();
  } else if (planInUse_) {
    for (const char* key : {"PLNNBR", "ITMNBR", "ITMNAM", "PLCNBR", "PLCNAM"}) r[key] = plan_.GetValue(key);
  }
  r["SETNBR"] = QLString();
  if (r.GetValue("RECNUM").empty()) r["RECNUM"] = "1";
  return r;
}

void TPaymentFrm::FillFromRecord(const QLProperty& record) {
  filling_ = true;
  auto put = [](TQLEdit& edit, const QLString& value) { edit.SetText(value); };
  auto choose = [](TQLComboBox& box, const QLString& value) {
    if (!box.SelectKey(value.Trim()) && !value.Trim().empty()) box.SetText(value);
  };
  choose(cbxPayMod, record.GetValue("OPRTYP").empty() ? QLString(kDefaultPayType) : record.GetValue("OPRTYP"));
  filling_ = false;
  cbxPayModChange();
  filling_ = true;
  // The settlement method comes from the record's PAYTYP.
  choose(cbxPTOPAYTYP, record.GetValue("PAYTYP"));
  put(edPTOBNKIAC, record.GetValue("CLTACC"));
  payerAccount_.clear();
  for (const char* key : {"CCYNBR", "ACTSEQ", "CLTNBR"}) payerAccount_[key] = record.GetValue(key);
  if (edInnerAccount.Visible()) put(edInnerAccount, record.GetValue("INNACC"));
  put(edPTOREFNBR, record.GetValue("REFNBR"));
  put(medPTOTRSAMT, record.GetValue("TRSAMT"));
  medPTOTRSAMT.CheckSelf();
  if (!record.GetValue("CCYNBR").empty()) medPTOTRSAMT.SetMoneyName(record.GetValue("CCYNBR"));
  cbxUsage.SetText(record.GetValue("TRSUSE"));
  cbxEXTTX1.SetText(record.GetValue("EXTTX1"));
  put(edPTOREVACC, record.GetValue("REVACC"));
  put(edPTOREVNAM, record.GetValue("REVNAM"));
  payeeSequence_ = record.GetValue("RCTSEQ");
  put(edREVBNK, record.GetValue("REVBNK"));
  choose(cbxBNKTYP, record.GetValue("BNKTYP"));
  filling_ = false;
  if (!cbxPTOREVPRV.SelectKey(record.GetValue("REVPRV").Trim())) {
    // The record carries the province's name.
    for (int i = 0; i < cbxPTOREVPRV.Count(); ++i)
      if (cbxPTOREVPRV.Item(i).Text == record.GetValue("REVPRV").Trim()) cbxPTOREVPRV.SetItemIndex(i);
    if (cbxPTOREVPRV.ItemIndex() < 0) cbxPTOREVPRV.SetText(record.GetValue("REVPRV"));
  }
  cbxPTOREVPRVChange();
  filling_ = true;
  const QLString city = record.GetValue("REVCIT").Trim();
  bool cityFound = cbxPTOREVCIT.SelectKey(city);
  for (int i = 0; !cityFound && i < cbxPTOREVCIT.Count(); ++i)
    if (cbxPTOREVCIT.Item(i).Text == city) {
      cbxPTOREVCIT.SetItemIndex(i);
      cityFound = true;
    }
  if (!cityFound) cbxPTOREVCIT.SetText(city);
  if (!record.GetValue("BNKPRM").empty()) {
    if (cbxBNKPRM.IndexOfKey(record.GetValue("BNKPRM")) < 0)
      cbxBNKPRM.AddItem(record.GetValue("BNKPRM"), record.GetValue("REVARE"));
    cbxBNKPRM.SelectKey(record.GetValue("BNKPRM"));
  }
  put(edBRDNBR, record.GetValue("BRDNBR"));
  choose(cbxCTYFLG, record.GetValue("CTYFLG"));
  cbPAYSON.SetFlagText(record.GetValue("PAYSON"));
  if (cbxOPRMOD.IndexOfKey(record.GetValue("OPRMOD").Trim()) < 0 && !record.GetValue("OPRMOD").empty())
    cbxOPRMOD.AddItem(record.GetValue("OPRMOD").Trim(), record.GetValue("C_OPRMOD"));
  choose(cbxOPRMOD, record.GetValue("OPRMOD"));
  choose(cbxCopFlg, record.GetValue("COPFLG"));
  choose(cbxTRASTY, record.GetValue("TRASTY"));
  cbOrnTtn.SetFlagText(record.GetValue("ORNTTN"));
  cbGrdFlg.SetFlagText(record.GetValue("GRDFLG"));
  put(edtIntDat, PlainDate(record.GetValue("INTDAT")));
  put(dtEPTDAT, PlainDate(record.GetValue("EPTDAT")));
  put(dtEPTTIM, record.GetValue("EPTTIM").Replace(":", ""));
  put(edPTOREVEML, record.GetValue("REVEML"));
  put(edPTOREVMOB, record.GetValue("REVMOB"));
  cbSAVFLG.SetFlagText(record.GetValue("SAVFLG").empty() ? QLString("Y") : record.GetValue("SAVFLG"));
  choose(cbxBusType, record.GetValue("BUSTYP").empty() ? QLString("0") : record.GetValue("BUSTYP"));
  put(dtExpFd1, PlainDate(record.GetValue("EXPFD1")));
  choose(cbxExpFd2, record.GetValue("EXPFD2"));
  choose(cbxExpFd3, record.GetValue("EXPFD3"));
  choose(cbxTrsCat, record.GetValue("TRSCAT"));
  choose(cbxRevTyp, record.GetValue("REVTYP"));
  cbxCRSITF.SetFlagText(record.GetValue("CRSITF"));
  if (planCombo_) choose(cbxRATCOD, record.GetValue("ITMNBR"));
  for (const char* key : {"PLNNBR", "ITMNBR", "ITMNAM", "PLCNBR", "PLCNAM"}) plan_[key] = record.GetValue(key);
  if (!planCombo_ && !record.GetValue("ITMNBR").empty())
    put(edRATCOD, record.GetValue("ITMNAM") + " (" + record.GetValue("ITMNBR") + ")");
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
  if (account.empty() || account == payerAccount_.GetValue("BACNBR")) return true;
  // The record an opener gave carries its own account's details.
  return (mode_ == TPaymentMode::Change || mode_ == TPaymentMode::BatchEdit) &&
         account == openerRecord_.GetValue("CLTACC").Trim();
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
  const QLProperty payerAccount = payerAccount_;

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
  plan_.clear();
  payeeClient_.clear();
  payeeSequence_.clear();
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
  payerAccount_ = payerAccount;
  payerBankType_.clear();  // re-checked: the account's details are asked again
  if (!payer.Trim().empty()) QueryPayerAccount();
  if (edInnerAccount.Visible() && !inner.Trim().empty()) edInnerAccountExit();
  RebuildPayChannels();
}

void TPaymentFrm::btnDelListClick() {
  if (mode_ == TPaymentMode::Change || mode_ == TPaymentMode::BatchEdit) {
    ClearForNext();
    FillFromRecord(openerRecord_);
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
