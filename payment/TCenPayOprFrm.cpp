// The centralised payment window: its controls, their set-up and layout,
// the business initialisation and the run from one payment to the next.
// Look-ups, checks and the submission are in TCenPayOprFrmRules.cpp.
#include "payment/TCenPayOprFrm.h"

#include "business/CodeNames.h"
#include "business/PublicMethod.h"
#include "business/SysParamSource.h"
#include "comm/ResourceText.h"
#include "controls/FieldSetup.h"
#include "core/TException.h"
#include "format/DateFormat.h"
#include "payment/CenPayRules.h"
#include "session/Session.h"
#include "session/WindowFactory.h"

namespace {

const TWindowClassRegistration kRegistration("TCenPayOprFrm",
                                             [](const QLString&) { return std::make_unique<TCenPayOprFrm>(); });

// The currency a new payment starts in: RMB.
constexpr const char* kDefaultCurrency = "10";

}  // namespace

TCenPayOprFrm::TCenPayOprFrm() {
  SetCaption("集中支付经办");
  Width = 900;
  Height = 720;
  SetUpControls();
  Arrange();

  edCLTNBR.OnExit = [this](TQLEdit&) { edCLTNBRExit(); };
  edInnerAccount.OnExit = [this](TQLEdit&) { edInnerAccountExit(); };
  edPTOREVACC.OnExit = [this](TQLEdit&) { edPTOREVACCExit(); };
  medPTOTRSAMT.OnExit = [this](TQLEdit&) { BudgetChange(); };
  medAMTEX1.OnExit = [this](TQLEdit&) { BudgetChange(); };
  medAMTEX2.OnExit = [this](TQLEdit&) { BudgetChange(); };
  cbxPTOREVPRV.OnChange = [this](TQLComboBox&) { cbxPTOREVPRVChange(); };
  cbxCCYNBR.OnChange = [this](TQLComboBox&) { medPTOTRSAMT.SetMoneyName(cbxCCYNBR.Key()); };
  lvThirdPart.OnDblClick = [this](TQLListView&) { lvThirdPartDblClick(); };
  lvBankName.OnDblClick = [this](TQLListView&) { lvBankNameDblClick(); };
  btnCltHelp.OnClick = [this](TQLButton&) { btnCltHelpClick(); };
  btnInnerActHelp.OnClick = [this](TQLButton&) { btnInnerActHelpClick(); };
  btnSearchRevBnk.OnClick = [this](TQLButton&) { btnSearchRevBnkClick(); };
  btnPlnHelp.OnClick = [this](TQLButton&) { btnPlnHelpClick(); };
  btnPlnClear.OnClick = [this](TQLButton&) { btnPlnClearClick(); };
  btnQryPln.OnClick = [this](TQLButton&) { btnQryPlnClick(); };
  btnAddAttach.OnClick = [this](TQLButton&) { btnAddAttachClick(); };
  btnDelAttach.OnClick = [this](TQLButton&) { btnDelAttachClick(); };
  btnClear.OnClick = [this](TQLButton&) { btnClearClick(); };
  btnAdd.OnClick = [this](TQLButton&) { btnAddClick(); };
  btnExit.OnClick = [this](TQLButton&) { btnExitClick(); };
}

void TCenPayOprFrm::SetUpControls() {
  edCLTNBR.DataField = "CLTNBR";
  edCLTNBR.SetTextType(ttCltnbr);
  Require(edCLTNBR);
  edInnerAccount.DataField = "INNACC";
  edInnerAccount.TextFormat().MaxLength = 20;
  edtIntDat.DataField = "INTDAT";
  edtIntDat.SetTextType(ttDate);
  SetUpBox(cbxEXTTX1, "", "EXTTX1");
  cbxEXTTX1.SetShowType(TComboShowType::Text);
  cbxEXTTX1.SetAllowFreeText(true);
  cbxEXTTX1.TextFormat.MaxLength = kUsageMaxLength;
  SetUpBox(cbxUsage, "", "TRSUSE", nullptr, true);
  cbxUsage.SetShowType(TComboShowType::Text);
  cbxUsage.SetAllowFreeText(true);
  cbxUsage.TextFormat.MaxLength = kUsageMaxLength;
  SetUpBox(cbxPTOPAYTYP, "PAYTYP", "C_PAYTYP", "APPAYTY2", true);
  edRATCOD.SetReadOnly(true);
  edPLNNBR.SetReadOnly(true);
  edPTOREFNBR.DataField = "REFNBR";
  edPTOREFNBR.TextFormat().MaxLength = 30;
  edPTOREFNBR.TextFormat().ContainsChinese = false;
  medPTOTRSAMT.DataField = "TRSAMT";
  medPTOTRSAMT.TextFormat().MaxLength = 17;
  medPTOTRSAMT.SetZeroAllowed(false);
  Require(medPTOTRSAMT);
  SetUpBox(cbxCCYNBR, "CCYNBR", "C_CCYNBR", nullptr, true);
  dtEPTDAT.DataField = "EPTDAT";
  dtEPTDAT.SetTextType(ttDate);
  dtEPTTIM.DataField = "EPTTIM";
  dtEPTTIM.SetTextType(ttTime);

  edPTOREVACC.DataField = "REVACC";
  edPTOREVACC.SetTextType(ttAccountNo);
  edPTOREVACC.TextFormat().MaxLength = 35;
  Require(edPTOREVACC);
  edPTOREVNAM.DataField = "REVNAM";
  edPTOREVNAM.TextFormat().MaxLength = 200;
  Require(edPTOREVNAM);
  edREVBNK.DataField = "REVBNK";
  edREVBNK.TextFormat().MaxLength = 200;
  SetUpBox(cbxBNKTYP, "BNKTYP", "C_BNKTYP", "APBNKTYP");
  SetUpBox(cbxPTOREVPRV, "", "REVPRV");
  cbxPTOREVPRV.SetAllowFreeText(true);
  SetUpBox(cbxPTOREVCIT, "", "REVCIT");
  cbxPTOREVCIT.SetAllowFreeText(true);
  edPTOREVEML.DataField = "REVEML";
  edPTOREVEML.SetTextType(ttEmail);
  edPTOREVEML.TextFormat().MaxLength = 35;
  edPTOREVMOB.DataField = "REVMOB";
  edPTOREVMOB.SetTextType(ttMobilePhone);
  edPTOREVMOB.TextFormat().MaxLength = 15;

  medAMTEX1.DataField = "AMTEX1";
  medAMTEX2.DataField = "AMTEX2";
  medREMAIN.SetReadOnly(true);
  medAMTEX3.SetReadOnly(true);

  // The plan item is kept beside the fields (TPaymentRecord); what the
  // window hides by its own choice carries nothing.
  binding_.SetBound(edRATCOD, false);
  binding_.SetBound(edPLNNBR, false);
  binding_.SetBound(medREMAIN, false);
  binding_.SetBound(medAMTEX3, false);
  binding_.SetHidden(edInnerAccount, THiddenField::Empty);

  lvThirdPart.Title = "收方客户";
  lvThirdPart.SetColumns("OTHACC; OTHNAM; OTHBNK; BNKTYPNM; OTHPVC; OTHCTY; RMKINF",
                         {"账号", "名称", "开户行名称", "银行类型", "省", "市", "备注"});
  lvThirdPart.SetHint("双击选中收方客户");
  lvBankName.Title = "开户行";
  lvBankName.SetColumns("WHLNAM", {"全称"});
  lvAttach.SetColumns("ATHNAM; FILPTH", {"附件名称", "文件"});
}

void TCenPayOprFrm::Arrange() {
  using TControls = std::initializer_list<TQLControl*>;
  for (TQLControl* c : TControls{&edCLTNBR, &btnCltHelp, &lblCLTNAM, &edInnerAccount, &btnInnerActHelp, &edtIntDat,
                                 &cbxEXTTX1, &cbxUsage, &cbxPTOPAYTYP, &edRATCOD, &edPLNNBR, &btnPlnHelp, &btnPlnClear, &btnQryPln,
                                 &edPTOREFNBR, &medPTOTRSAMT, &cbxCCYNBR, &dtEPTDAT, &dtEPTTIM})
    gbPayer.Add(*c);
  for (TQLControl* c : TControls{&edPTOREVACC, &lvThirdPart, &edPTOREVNAM, &edREVBNK, &btnSearchRevBnk, &lvBankName,
                                 &cbxBNKTYP, &cbxPTOREVPRV, &cbxPTOREVCIT, &edPTOREVEML, &edPTOREVMOB})
    gbPayee.Add(*c);
  for (TQLControl* c : TControls{&medAMTEX1, &medREMAIN, &medAMTEX2, &medAMTEX3}) gbBudget.Add(*c);
  for (TQLControl* c : TControls{&gbPayer, &gbPayee, &gbBudget}) pnlEntry.Add(*c);
  Root().Add(pnlEntry);
  for (TQLControl* c : TControls{&lvAttach, &btnAddAttach, &btnDelAttach}) gbAttach.Add(*c);
  Root().Add(gbAttach);
  for (TQLControl* c : TControls{&btnClear, &btnAdd, &btnExit}) pnlButtons.Add(*c);
  Root().Add(pnlButtons);
  lvThirdPart.SetVisible(false);
  lvBankName.SetVisible(false);
}

void TCenPayOprFrm::InitFormData() {
  const bool inner = SysParamFlag("APINNPAY", "ISINNPAY");
  edInnerAccount.SetVisible(inner);
  btnInnerActHelp.SetVisible(inner);
  payment_.PlanInUse = true;
  FillProvinceBox(cbxPTOREVPRV);
  FillCurrencyBox(cbxCCYNBR);
  cbxCCYNBR.SelectKey(kDefaultCurrency);
  medPTOTRSAMT.SetMoneyName(kDefaultCurrency);
  if (cbxPTOPAYTYP.ItemIndex() < 0 && cbxPTOPAYTYP.Count() > 0) cbxPTOPAYTYP.SetItemIndex(0);
  try {
    QLProperty request;
    request["TXTTYP"] = "USE";
    PublicMethod().QueryUsage(cbxUsage, request);
    cbxEXTTX1.SetItems(cbxUsage.Items());
  } catch (const TException& e) {
    // Without the list the usage is typed; the window stays usable.
    ShowErrorText(e.Message);
  }
}

QLString TCenPayOprFrm::AccountingDate() const { return PlainDate(GetSessionValue("LoginInfo.AccDate")); }

void TCenPayOprFrm::ClearForNext(bool all) {
  const QLString customer = edCLTNBR.Text();
  const QLString customerName = lblCLTNAM.Caption();
  filling_ = true;
  pnlEntry.ForEachDescendant([](TQLControl& control) {
    if (control.Kind() == TControlKind::Edit || control.Kind() == TControlKind::MoneyEdit)
      control.ClearText();
  });
  for (TQLComboBox* box : {&cbxEXTTX1, &cbxUsage, &cbxPTOREVCIT}) box->ClearText();
  cbxBNKTYP.SetItemIndex(-1);
  cbxPTOREVPRV.SetItemIndex(-1);
  cbxPTOREVPRV.ClearText();
  cbxCCYNBR.SelectKey(kDefaultCurrency);
  medPTOTRSAMT.SetMoneyName(kDefaultCurrency);
  lvThirdPart.Clear();
  lvThirdPart.SetVisible(false);
  lvBankName.Clear();
  lvBankName.SetVisible(false);
  lvAttach.Clear();
  uploaded_.clear();
  payment_.ClearPayee();
  // The next payment is for the same customer unless the operator clears all.
  if (!all) {
    edCLTNBR.SetText(customer);
    lblCLTNAM.SetCaption(customerName);
  } else {
    lblCLTNAM.SetCaption(QLString());
    customerChecked_.clear();
  }
  filling_ = false;
}
