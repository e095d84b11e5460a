// The acceptance of centralised applications: controls, the query and the
// pages of the selected application. The decisions and the print are in
// TCenPayAutFrmDecision.cpp.
#include "payment/TCenPayAutFrm.h"

#include "business/CodeNames.h"
#include "business/PublicMethod.h"
#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "comm/ResourceText.h"
#include "controls/FieldSetup.h"
#include "core/TException.h"
#include "format/AmountFormat.h"
#include "format/DateFormat.h"
#include "session/Session.h"
#include "session/WindowFactory.h"

namespace {

const TWindowClassRegistration kRegistration("TCenPayAutFrm",
                                             [](const QLString&) { return std::make_unique<TCenPayAutFrm>(); });

}  // namespace

TCenPayAutFrm::TCenPayAutFrm() {
  SetCaption("集中业务申请受理");
  Width = 960;
  Height = 720;
  SetUpControls();
  Arrange();
  btnQuery.OnClick = [this](TQLButton&) { btnQueryClick(); };
  cbSelectAll.OnClick = [this](TQLCheckBox&) { cbSelectAllClick(); };
  lvResult.OnSelectItem = [this](TQLListView&, int row) { lvResultSelectItem(row); };
  edCLTACC.OnExit = [this](TQLEdit&) { edCLTACCExit(); };
  btnDeal.OnClick = [this](TQLButton&) { btnDealClick(); };
  btnRefuse.OnClick = [this](TQLButton&) { btnRefuseClick(); };
  btnPrint.OnClick = [this](TQLButton&) { btnPrintClick(); };
  btnSupply.OnClick = [this](TQLButton&) { btnSupplyClick(); };
  btnDownload.OnClick = [this](TQLButton&) { btnDownloadClick(); };
  btnExit.OnClick = [this](TQLButton&) { btnExitClick(); };
}

void TCenPayAutFrm::SetUpControls() {
  edCLTNBR.DataField = "CLTNBR";
  edCLTNBR.SetTextType(ttCltnbr);
  dtBEGDAT.DataField = "BEGDAT";
  dtBEGDAT.SetTextType(ttDate);
  dtENDDAT.DataField = "ENDDAT";
  dtENDDAT.SetTextType(ttDate);
  SetUpCriterionBox(cbxOPRTYP, "OPRTYP", "APOPRTY4");
  SetUpCriterionBox(cbxDATTYP, "DATTYP", "APDTETP2", true);
  criteria_.OmitEmpty = true;
  criteria_.Hidden = THiddenField::Omit;
  criteria_.SetBound(cbSelectAll, false);
  criteria_.SetBound(cbAutoClear, false);

  edCLTACC.SetTextType(ttAccountNo);
  edCLTACC.TextFormat().MaxLength = 35;
  edCLTACC.SetCanBeEmpty(false);
  edCLTACC.EmptyOption = epDisplayAsterisk;
  medTRSAMT.SetReadOnly(true);
  SetUpCriterionBox(cbxOPRMOD, "OPRMOD", "APOPRMOD", true);
  edBNKPRM.TextFormat().MaxLength = 20;
  edBRDNBR.SetTextType(ttDigit);
  edBRDNBR.TextFormat().MaxLength = 12;
  edBRDNBR.TextFormat().MinLength = 12;
  SetUpCriterionBox(cbxTRASTY, "TRASTY", "APTRAST1");
  SetUpCriterionBox(cbxCOPFLG, "COPFLG", "APCOPFLG");
  SetUpCriterionBox(cbxTRSCAT, "TRSCAT", "APTRSCTG");
  SetUpCriterionBox(cbxREVTYP, "REVTYP", "APRECTYP");
  // A reason is 30 characters: 60 bytes in GBK.
  edCACRSN.TextFormat().MaxLength = 60;

  lvResult.Title = "集中业务申请";
  lvResult.SetCheckBoxes(true);
  lvResult.SetColumns("C_OPRTYP; CLTNAM; INNACC; TRSAMTNM; BUSNBR; REVNAM; C_CCYNBR",
                      {"  业务类型", "申请客户", "客户内部账号", "金额     ", "业务流水号", "对方名称", "币种"});
  lvFlow.SetColumns("USRNAM; STPNBR; STPNAM; C_STPSTS; OPRTIM",
                    {"    操作用户", "    操作序列", "    操作标志", "        请求状态", "操作时间"});
  lvAttach.SetColumns("ATHNBR; ATHNAM; ATHSIZ", {"      附件编号", "附件名称", "附件大小"});
  mmLines.SetReadOnly(true);
}

void TCenPayAutFrm::Arrange() {
  using TControls = std::initializer_list<TQLControl*>;
  for (TQLControl* c : TControls{&edCLTNBR, &dtBEGDAT, &dtENDDAT, &cbxOPRTYP, &cbxDATTYP, &cbSelectAll, &cbAutoClear,
                                 &btnQuery})
    pnlQuery.Add(*c);
  Root().Add(pnlQuery);
  Root().Add(lvResult);
  for (TQLControl* c : TControls{&edCLTACC, &medTRSAMT, &cbxOPRMOD, &edBNKPRM, &edBRDNBR, &cbxTRASTY, &cbCTYFLG,
                                 &cbPAYSON, &cbORNTTN, &cbGRDFLG, &cbxCOPFLG, &cbxTRSCAT, &cbxREVTYP, &edCACRSN})
    pnlComplete.Add(*c);
  Root().Add(pnlComplete);
  tsDetail.Add(cppWebBrowser);
  tsLines.Add(mmLines);
  tsFlow.Add(lvFlow);
  tsAttach.Add(lvAttach);
  tsAttach.Add(btnDownload);
  for (TQLTabSheet* page : {&tsDetail, &tsLines, &tsFlow, &tsAttach}) pcDetail.AddPage(*page);
  Root().Add(pcDetail);
  for (TQLControl* c : TControls{&btnDeal, &btnRefuse, &btnPrint, &btnSupply, &btnExit}) pnlButtons.Add(*c);
  Root().Add(pnlButtons);
}

void TCenPayAutFrm::InitFormData() {
  const QLString today = GetSessionValue("LoginInfo.AccDate");
  dtBEGDAT.SetText(PlainDate(today));
  dtENDDAT.SetText(PlainDate(today));
  if (cbxDATTYP.ItemIndex() < 0 && cbxDATTYP.Count() > 0) cbxDATTYP.SetItemIndex(0);
  if (cbxOPRMOD.ItemIndex() < 0) cbxOPRMOD.SelectKey("3");
  btnPrint.SetVisible(SysParamFlag("APBILPRT", "QKSQDPRT"));
}

QLIniPlus TCenPayAutFrm::QueryPacket() const {
  QLIniPlus packet;
  QLProperty criteria = criteria_.Build();
  criteria["CLTNBR"] = criteria.GetValue("CLTNBR").Trim().UpperCase();
  if (criteria.GetValue("CLTNBR").empty()) criteria.erase(QLString("CLTNBR"));
  packet.SetRecord("APNETQRYX", criteria, 0);
  return packet;
}

void TCenPayAutFrm::btnQueryClick() {
  if (!CheckPanel(pnlQuery)) return;
  Query();
}

bool TCenPayAutFrm::Query() {
  try {
    QLIniPlus reply;
    CommQueryAll("APNETQRY", QueryPacket(), reply, kContinuationSection);
    TBusinessList list;
    list.Records = reply.GetSection("APPAYINFZ");
    for (const QLProperty& attachment : reply.GetSection("APATHINFY"))
      list.Attachments.emplace(attachment.GetValue("BUSNBR"), attachment);
    TranslateCodes(list.Records, "OPRTYP", "C_OPRTYP", "APOPRTY4", cnSysParam);
    TranslateCodes(list.Records, "BNKTYP", "BNKTYPCNM", "APBNKTYP", cnSysParam);
    TranslateCodes(list.Records, "CCYNBR", "C_CCYNBR", "", cnCurrency);
    for (QLProperty& record : list.Records) record["TRSAMTNM"] = CurrencyToStrF(record.GetValue("TRSAMT"));
    list_ = std::move(list);
    lvResult.SetRows(list_.Records);
    cbSelectAll.SetChecked(false);
    ClearDetail();
    return true;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return false;
  }
}

void TCenPayAutFrm::cbSelectAllClick() { lvResult.CheckAll(cbSelectAll.Checked()); }

void TCenPayAutFrm::lvResultSelectItem(int row) {
  if (row < 0 || row >= lvResult.RowCount()) {
    ClearDetail();
    return;
  }
  ShowDetail(lvResult.Row(row));
}

void TCenPayAutFrm::ClearDetail() {
  cppWebBrowser.Clear();
  mmLines.SetText(QLString());
  lvFlow.Clear();
  lvAttach.Clear();
}

QLPropertyVector TCenPayAutFrm::QueryFlow(const QLString& business) const {
  QLIniPlus request;
  request.SetValue("APGETFLWX", "BUSNBR", business);
  QLIniPlus reply;
  CommQueryAll("APGETFLW", request, reply, kContinuationSection);
  return reply.GetSection("SYWKFLSTZ");
}

void TCenPayAutFrm::ShowDetail(const QLProperty& application) {
  ClearDetail();
  const QLString number = application.GetValue("BUSNBR");
  lvAttach.SetRows(list_.AttachmentsOf(number));
  medTRSAMT.SetText(CurrencyToStrF(application.GetValue("TRSAMT")));
  QLString lines;
  for (const QLString& line : PublicMethod().getDetail(application)) lines += line + "\r\n";
  mmLines.SetText(lines);
  try {
    lvFlow.SetRows(QueryFlow(number));
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
  cppWebBrowser.SetHtml(
      BusinessDetailPage(DetailFormatFileOf(application), application, lvFlow.RowCount(), lvAttach.RowCount()));
}

void TCenPayAutFrm::btnDownloadClick() {
  try {
    if (SaveSelectedAttachment(Handle(), lvAttach)) ShowInfoText("DATMP29");
  } catch (const TException& e) {
    ShowErrorText("DATMP30");
  }
}
