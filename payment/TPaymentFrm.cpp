// The single payment window: its controls, their set-up and layout, the
// business initialisation, and the run from one payment to the next. The
// rules it applies and its record are in TPaymentFrmRules.cpp, the look-ups
// of payer, payee and bank in TPaymentFrmLookups.cpp.
#include "payment/TPaymentFrm.h"

#include "business/CodeNames.h"
#include "business/PublicMethod.h"
#include "business/SysParamSource.h"
#include "comm/ResourceText.h"
#include "controls/FieldSetup.h"
#include "core/TException.h"
#include "session/Session.h"
#include "session/WindowFactory.h"
#include "payment/PaymentRules.h"
#include "payment/QryRevThread.h"

namespace {

const TWindowClassRegistration kRegistration("TPaymentFrm",
                                             [](const QLString&) { return std::make_unique<TPaymentFrm>(); });

// The saved payees as the list shows them.
constexpr const char* kThirdPartKeys = "OTHACC; OTHNAM; OTHBNK; BNKTYPNM; OTHPVC; OTHCTY; OTHCLT; C_COPFLG; RMKINF";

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
  // Nothing is paid with zero: the field refuses it before anything is sent.
  medPTOTRSAMT.SetZeroAllowed(false);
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
  using TControls = std::initializer_list<TQLControl*>;
  for (TQLControl* c : TControls{&cbxPayMod, &cbxPTOPAYTYP, &edPTOBNKIAC, &btnPayAccHelp, &btnView, &lblAccInfo,
                                 &edInnerAccount, &btnInnerActHelp, &edPTOREFNBR, &edRATCOD, &btnPlnHelp,
                                 &btnPlnClear, &cbxRATCOD})
    gbPayer.Add(*c);
  for (TQLControl* c : TControls{&edPTOREVACC, &btnRevAccHelp, &lvThirdPart, &edPTOREVNAM, &edREVBNK, &btnSearchRevBnk,
                                 &lvBankName, &cbxBNKTYP, &cbxPTOREVPRV, &cbxPTOREVCIT, &cbxBNKPRM, &btnQryBnkPrm,
                                 &btnAutoBnkPrm, &edBRDNBR, &btnBrdNbrHelp, &cbxCTYFLG, &cbxCopFlg, &cbxRevTyp,
                                 &edPTOREVEML, &edPTOREVMOB, &cbSAVFLG})
    gbPayee.Add(*c);
  for (TQLControl* c : TControls{&medPTOTRSAMT, &cbxUsage, &cbxEXTTX1}) gbAmount.Add(*c);
  for (TQLControl* c : TControls{&dtExpFd1, &cbxExpFd2, &cbxExpFd3}) pnlInsurance.Add(*c);
  for (TQLControl* c : TControls{&cbxOPRMOD, &cbPAYSON, &cbxTRASTY, &cbOrnTtn, &cbGrdFlg, &edtIntDat, &dtEPTDAT,
                                 &dtEPTTIM, &lblEptHint, &cbxTrsCat, &cbxCRSITF, &cbxBusType, &pnlInsurance})
    gbOther.Add(*c);
  for (TQLControl* c : TControls{&gbPayer, &gbPayee, &gbAmount, &gbOther}) pnlEntry.Add(*c);
  Root().Add(pnlEntry);
  pnInfo.Add(webPayInfo);
  Root().Add(pnInfo);
  for (TQLControl* c : TControls{&btnAdd, &btnDelList, &btnHelp, &btnExit}) pnlButtons.Add(*c);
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

// ---------------------------------------------------------------------------
// Initialisation

void TPaymentFrm::InitFormData() {
  if (mode_ == TPaymentMode::BatchAdd) btnAdd.SetCaption(MessageWords("APPBO01"));
  if (mode_ == TPaymentMode::BatchEdit) btnAdd.SetCaption(MessageWords("APPBO00"));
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
  payment_.PlanInUse = SysParamFlag("APCAPPLN", "HASOPR");
  const QLString planType = ModuleSysParamSource().SysParamValue("APCAPPLN", "PLANTYPE").Trim();
  payment_.PlanCombo = payment_.PlanInUse && planType == "0";
  const bool canBeEmpty = SysParamFlag("APCAPPLN", "CANEMPTY");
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

QLString TPaymentFrm::PayType() const { return cbxPayMod.Key(); }

QLString TPaymentFrm::AccountingDate() const { return PlainDate(GetSessionValue("LoginInfo.AccDate")); }

void TPaymentFrm::Status(const QLString& code) { StatusBar.SetPanelText(1, code.empty() ? code : MessageWords(code)); }

// ---------------------------------------------------------------------------
// One payment after another

void TPaymentFrm::btnAddClick() { Submit(); }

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
  // The initial state of the mode starts from the default pay type, with
  // nothing that another pay type put into the fields (the value date of a
  // bank draft).
  filling_ = true;
  cbxPayMod.SelectKey(kDefaultPayType);
  filling_ = false;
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
