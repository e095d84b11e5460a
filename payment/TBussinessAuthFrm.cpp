// The approval window: its controls, their set-up and layout, the business
// initialisation and the query of the pending list. The pages of the
// selected business are in TBussinessAuthFrmDetail.cpp, the selection and
// the decision in TBussinessAuthFrmDecision.cpp.
#include "payment/TBussinessAuthFrm.h"

#include "business/CodeNames.h"
#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "comm/ResourceText.h"
#include "controls/FieldSetup.h"
#include "core/TException.h"
#include "payment/ApprovalRules.h"
#include "payment/BusinessPages.h"
#include "session/WindowFactory.h"

namespace {

// Lets the window factory create this window by its class name; the name argument is ignored.
const TWindowClassRegistration kRegistration("TBussinessAuthFrm",
                                             [](const QLString&) { return std::make_unique<TBussinessAuthFrm>(); });

}  // namespace

// Semicolon-separated keys, paired one to one with ColumnCaptions (21 each). The RIDI variant
// inserts into both at matching positions, so a change here must keep the two aligned.
const char* const TBussinessAuthFrm::kColumnKeys =
    "BUSNBR; CLTACC; CLACNM; INNACC; C_CCYNBR; TRSAMT; REVACC; REVNAM; REVBNK; TRSUSE; REFNBR; OPRMODCNM; EXTTX2; "
    "USRNAM; REQDAT; INTDAT; ERPCM1; ERPCM2; ERPCM3; C_CNRTAG; C_CHGFOR";

QLStringVector TBussinessAuthFrm::ColumnCaptions() {
  return {"业务流水号", "账号",   "账号名称", "内部账号",  "币种",    "金额",    "对方账号",
          "对方户名",   "对方开户行", "用途",  "业务参考号", "支付渠道", "批次号",  "经办人",
          "交易日期",   "起息日", "ERP备注1", "ERP备注2",  "ERP备注3", "境内外标志", "费用承担方"};
}

// The controls are set up and placed before the handlers are attached; each handler only forwards
// to a member function.
TBussinessAuthFrm::TBussinessAuthFrm() {
  SetCaption("结算业务审批");
  Width = 1000;
  Height = 720;
  SetUpControls();
  Arrange();

  btnQuery.OnClick = [this](TQLButton&) { btnQueryClick(); };
  btnECSelectAll.OnClick = [this](TQLButton&) { btnECSelectAllClick(); };
  btnECUnSelectAll.OnClick = [this](TQLButton&) { btnECUnSelectAllClick(); };
  btnTopSelect.OnClick = [this](TQLButton&) { btnTopSelectClick(); };
  btnDeal.OnClick = [this](TQLButton&) { btnDealClick(); };
  btnRefuse.OnClick = [this](TQLButton&) { btnRefuseClick(); };
  btnCltHelp.OnClick = [this](TQLButton&) { btnCltHelpClick(); };
  btnBnkAccHelp.OnClick = [this](TQLButton&) { btnBnkAccHelpClick(); };
  spdInnAccHelp.OnClick = [this](TQLButton&) { spdInnAccHelpClick(); };
  btnView.OnClick = [this](TQLButton&) { btnViewClick(); };
  btnExit.OnClick = [this](TQLButton&) { btnExitClick(); };
  lvResult.OnSelectItem = [this](TQLListView&, int row) { lvResultSelectItem(row); };
}

void TBussinessAuthFrm::SetUpControls() {
  edBUSNBR.DataField = "BUSNBR";
  edBUSNBR.SetTextType(ttAccountNo);  // digits, letters, "*" and "-"
  edBUSNBR.TextFormat().MaxLength = 20;
  edCLTNBR.DataField = "CLTNBR";
  edCLTNBR.SetTextType(ttCltnbr);
  edMINAMT.DataField = "MINAMT";
  // Named edTRSAMT, but it binds MAXAMT, the upper end of the amount range that starts at MINAMT.
  edTRSAMT.DataField = "MAXAMT";
  SetUpCriterionBox(cbxBNKTYP, "BNKCOD", "APBNKTYP");
  SetUpCriterionBox(cbxDatTyp, "DATTYP", "APDTETYP");
  // The date type may not be empty; InitFormData selects the first entry when none is chosen.
  cbxDatTyp.SetCanBeEmpty(false);
  dtBEGDAT.DataField = "BEGDAT";
  dtBEGDAT.SetTextType(ttDate);
  dtENDDAT.DataField = "ENDDAT";
  dtENDDAT.SetTextType(ttDate);
  edEXTTX2.DataField = "EXTTX2";
  edEXTTX2.TextFormat().MaxLength = 20;
  edCltAcc.DataField = "CLTACC";
  edCltAcc.SetTextType(ttAccountNo);
  edCltAcc.TextFormat().MaxLength = 35;
  edInnAcc.DataField = "INNACC";
  edInnAcc.TextFormat().MaxLength = 20;
  SetUpCriterionBox(cbxOPRTYP, "OPRTYP", "APOPRTY3");
  SetUpCriterionBox(cbxTxtFlg, "TXTFLG", "ACTXTFLG");
  edErpCm1.DataField = "ERPCM1";
  edErpCm1.TextFormat().MaxLength = 255;
  // The opinion: 30 characters, 60 bytes in GBK.
  edCACRSN.TextFormat().MaxLength = 60;

  // The query takes only the criteria the operator gave.
  criteria_.OmitEmpty = true;
  criteria_.Hidden = THiddenField::Omit;

  lvResult.Title = "结算业务审批";
  // The check boxes hold the selection that Decide and the select buttons act on.
  lvResult.SetCheckBoxes(true);
  lvResult.SetColumns(kColumnKeys, ColumnCaptions());
  lvResult.SetSummary("TRSAMT", "C_CCYNBR");
  lvWorkflow.SetColumns("USRNAM; KEYVAL; C_OPRSTP; OPRTXT; OPRTIM; OPRDAT",
                        {"操作用户", "业务流水号", "操作步骤", "描述", "时间", "日期"});
  lvAttach.SetColumns("ATHNBR; ATHNAM; ATHSIZ", {"附件编号", "附件名称", "附件大小"});
  lvCustoms.SetColumns("CDCNBR; C_CDCCCY; CDCAMT; CDCTAM", {"报关单号", "报关单货币", "本次核注金额", "报关单总金额"});
}

void TBussinessAuthFrm::Arrange() {
  using TControls = std::initializer_list<TQLControl*>;
  for (TQLControl* c : TControls{&edBUSNBR, &edCLTNBR, &btnCltHelp, &lblCLTNAM, &edMINAMT, &edTRSAMT, &cbxBNKTYP,
                                 &cbxDatTyp, &dtBEGDAT, &dtENDDAT, &edEXTTX2, &edCltAcc, &btnBnkAccHelp, &edInnAcc,
                                 &spdInnAccHelp, &cbxOPRTYP, &cbxTxtFlg, &edErpCm1, &btnQuery})
    pnlQuery.Add(*c);
  Root().Add(pnlQuery);
  Root().Add(lvResult);
  for (TQLControl* c : TControls{&btnECSelectAll, &btnECUnSelectAll, &btnTopSelect}) pnlSelect.Add(*c);
  Root().Add(pnlSelect);
  tsDetail.Add(cppWebBrowser);
  tsWorkflow.Add(lvWorkflow);
  tsAttach.Add(lvAttach);
  tsAttach.Add(btnView);
  tsCustoms.Add(lvCustoms);
  // Pages are added in the order they are shown: detail, workflow, attachments, customs.
  for (TQLTabSheet* page : {&tsDetail, &tsWorkflow, &tsAttach, &tsCustoms}) pcDetail.AddPage(*page);
  Root().Add(pcDetail);
  for (TQLControl* c : TControls{&edCACRSN, &btnDeal, &btnRefuse, &btnExit}) pnlDecision.Add(*c);
  Root().Add(pnlDecision);
}

void TBussinessAuthFrm::InitFormData() {
  // Both limits come from system parameters, read when the form data is set up. Until then, limit_
  // and listed_ keep their defaults of 5000 and 100.
  limit_ = SelectionLimit(ModuleSysParamSource().SysParamValue("APAUHRCD", "MAXNBR"));
  listed_ = ListedLimit(ModuleSysParamSource().SysParamValue("APAUHCNT", "RECNBR"));
  // The caption shows the same limit_ that btnTopSelectClick uses, so the button says how many
  // rows it checks.
  btnTopSelect.SetCaption(MessageWords("APSTM93  ;" + QLString::FromInt(limit_)));
  const bool inner = SysParamFlag("APINNPAY", "ISINNPAY");
  edInnAcc.SetVisible(inner);
  spdInnAccHelp.SetVisible(inner);
  NameRemarks(edErpCm1, lvResult);
  if (cbxDatTyp.ItemIndex() < 0 && cbxDatTyp.Count() > 0) cbxDatTyp.SetItemIndex(0);
}

QLIniPlus TBussinessAuthFrm::QueryPacket() const {
  QLIniPlus packet;
  // One record at index 0 holds only the filled, visible criteria.
  packet.SetRecord("APAUTQRYX", criteria_.Build(), 0);
  return packet;
}

QLPropertyVector TBussinessAuthFrm::AttachmentsOf(const QLString& business) const {
  return list_.AttachmentsOf(business);
}

void TBussinessAuthFrm::TranslateRecords(QLPropertyVector& records) const { AddBusinessDisplayNames(records); }

void TBussinessAuthFrm::btnQueryClick() {
  if (!CheckPanel(pnlQuery)) return;
  Query();
}

// A busy text is shown on status panel 1 while the paged query runs, and it is cleared on both
// paths. list_ is replaced only on success, so a failed query leaves the rows and attachments as
// they were.
bool TBussinessAuthFrm::Query() {
  StatusBar.SetPanelText(1, MessageWords("APQBS01"));
  TBusinessList list;
  try {
    list = QueryBusinessList("APAUTQRY", QueryPacket());
  } catch (const TException& e) {
    StatusBar.SetPanelText(1, QLString());
    ShowErrorText(e.Message);
    return false;
  }
  StatusBar.SetPanelText(1, QLString());
  // list_ keeps the attachments for AttachmentsOf. Its Records are translated, handed to the list
  // view and then cleared, so only the view holds the rows.
  list_ = std::move(list);
  TranslateRecords(list_.Records);
  lvResult.SetRows(list_.Records);
  list_.Records.clear();  // the list view holds them
  // A payee name the server does not know for its account stands out.
  for (int row = 0; row < lvResult.RowCount(); ++row)
    if (lvResult.Row(row).GetValue("REVCHK").Trim().UpperCase() == "Y") lvResult.SetHighlighted(row, true);
  // The old selection went with the old rows, so the detail pages are emptied.
  ClearDetail();
  return true;
}
