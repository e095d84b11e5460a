// The payment query window: its controls, their set-up and layout, the
// business initialisation, the criteria and the query. The pages of the
// selected business are in TQueryBusinessFrmPages.cpp, the actions in
// TQueryBusinessFrmActions.cpp.
#include "payment/TQueryBusinessFrm.h"

#include "business/CodeNames.h"
#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "comm/ResourceText.h"
#include "controls/FieldSetup.h"
#include "core/TException.h"
#include "format/DateFormat.h"
#include "payment/BusinessPages.h"
#include "payment/QueryRules.h"
#include "payment/TAdvancedSearchFrm.h"
#include "session/Session.h"
#include "session/WindowFactory.h"

namespace {

// Registers the class name with a factory that builds a fresh window and ignores its string
// argument; SelectionChanged enables re-entry only for window classes registered this way.
const TWindowClassRegistration kRegistration("TQueryBusinessFrm",
                                             [](const QLString&) { return std::make_unique<TQueryBusinessFrm>(); });

}  // namespace

// There are 30 keys separated by "; ", in the same order as the 30 ColumnCaptions. Every key
// except the last, FATPAC, is followed by ";". InsertColumns and the RUZA variant find a column by
// searching for "KEY;", so neither can place anything after FATPAC.
const char* const TQueryBusinessFrm::kColumnKeys =
    "CLACNM; BNKCODCNM; CLTACC; INNACC; C_CCYNBR; TRSUSE; TRSAMT; C_OPTSTU; C_STACOD; REVNAM; REVACC; REVBNK; "
    "REQDAT; REQTIM; INTDAT; BUSNBR; OPRTYPCNM; REFNBR; OPRMODCNM; C_TRASTY; EXTTX2; USRNAM; ERRCOD; PAYNBR; "
    "ERPCM1; ERPCM2; ERPCM3; C_CNRTAG; C_CHGFOR; FATPAC";

// Returned by value, so a variant gets its own copy to cut or extend.
QLStringVector TQueryBusinessFrm::ColumnCaptions() {
  return {"账户名称",   "银行类型", "账号",     "内部账号",   "币种",     "用途",
          "金额",       "业务状态", "直联状态", "对方户名",   "对方账号", "对方开户行",
          "经办日期",   "经办时间", "起息日",   "业务流水号", "业务类型", "业务参考号",
          "支付渠道",   "转账方式", "批次号",   "经办人",     "备注信息", "银企直联付款流水号/票据号",
          "ERP备注1",   "ERP备注2", "ERP备注3", "境内外标志", "费用承担方", "付款总账号"};
}

// SetUpControls must run before Arrange, and both before the handlers are wired, so every control
// is configured before it goes into a panel.
TQueryBusinessFrm::TQueryBusinessFrm() {
  SetCaption("结算业务查询");
  Width = 1000;
  Height = 720;
  SetUpControls();
  Arrange();

  btnQuery.OnClick = [this](TQLButton&) { btnQueryClick(); };
  btnAdvancedSearch.OnClick = [this](TQLButton&) { btnAdvancedSearchClick(); };
  cbxTRSSTU.OnChange = [this](TQLComboBox&) { cbxTRSSTUChange(); };
  btnDel.OnClick = [this](TQLButton&) { btnDelClick(); };
  btnOperate.OnClick = [this](TQLButton&) { btnOperateClick(); };
  btnSaveAs.OnClick = [this](TQLButton&) { btnSaveAsClick(); };
  // The list prints through the list view's own print-all action, with no handler of this window
  // in between.
  btnPrintList.OnClick = [this](TQLButton&) { lvResult.RunAction(TListAction::PrintAll); };
  btnView.OnClick = [this](TQLButton&) { btnViewClick(); };
  btnCltHelp.OnClick = [this](TQLButton&) { btnCltHelpClick(); };
  btnBnkAccHelp.OnClick = [this](TQLButton&) { btnBnkAccHelpClick(); };
  spdInnAccHelp.OnClick = [this](TQLButton&) { spdInnAccHelpClick(); };
  btnQuit.OnClick = [this](TQLButton&) { btnQuitClick(); };
  lvResult.OnSelectItem = [this](TQLListView&, int row) { lvResultSelectItem(row); };
  lvResult.OnDblClick = [this](TQLListView&) { lvResultDblClick(); };
}

void TQueryBusinessFrm::SetUpControls() {
  dtBEGDAT.DataField = "BEGDAT";
  dtBEGDAT.SetTextType(ttDate);
  dtBEGDAT.SetCanBeEmpty(false);
  dtENDDAT.DataField = "ENDDAT";
  dtENDDAT.SetTextType(ttDate);
  dtENDDAT.SetCanBeEmpty(false);
  SetUpCriterionBox(cbxDATTYP, "DATTYP", "APDATFLG");
  cbxDATTYP.SetCanBeEmpty(false);
  SetUpCriterionBox(cbxTRSSTU, "TRSSTU", "APTRSSTU");
  // Filled by the business state chosen.
  cbxOPTSTU.DataField = "OPTSTU";
  edAccNbr.DataField = "CLTACC";
  edAccNbr.SetTextType(ttAccountNo);
  edAccNbr.TextFormat().MaxLength = 35;
  edCLTNBR.DataField = "CLTNBR";
  edCLTNBR.SetTextType(ttCltnbr);
  // The amount, batch number, inner account and remark criteria below are set directly. The boxes
  // get their field and parameter through SetUpCriterionBox.
  SetUpCriterionBox(cbxBNKTYP, "BNKCOD", "APBNKTYP");
  edTrdAmt.DataField = "TRSAMT";
  SetUpCriterionBox(cbxOPRTYP, "OPRTYP", "APOPRTY3");
  edEXTTX2.DataField = "EXTTX2";
  edEXTTX2.SetTextType(ttAccountNo);  // letters, digits, "*" and "-"
  edEXTTX2.TextFormat().MaxLength = 20;
  edInnAcc.DataField = "INNACC";
  edInnAcc.TextFormat().MaxLength = 20;
  SetUpCriterionBox(cbxTxtFlg, "TXTFLG", "ACTXTFLG");
  edErpCm1.DataField = "ERPCM1";
  edErpCm1.TextFormat().MaxLength = 255;

  // The query takes only the criteria the operator gave.
  criteria_.OmitEmpty = true;
  // The omit setting for hidden fields matters because InitFormData hides the inner-account box on
  // some installations.
  criteria_.Hidden = THiddenField::Omit;

  lvResult.Title = "结算业务查询";
  lvResult.SetHint("双击记录可查看审批流程!");
  lvResult.SetColumns(kColumnKeys, ColumnCaptions());
  lvResult.SetSummary("TRSAMT", "C_CCYNBR");
  lblNote.SetCaption(
      "状态为待直连支付中，表示直联平台支付中，请按F5查看直连流程信息查看详细状态，或到直连支付状态管理中查看");
  lvWorkflow.SetColumns("USRNAM; KEYVAL; C_OPRSTP; OPRTXT; OPRTIM; OPRDAT",
                        {"操作用户", "业务流水号", "操作步骤", "描述", "时间", "日期"});
  lvDirectLink.SetColumns("BUSREF; DCSSEQ; C_CHGTYP; C_STACOD; C_OLDCOD; OPTTIM; OPTUSR; TXTDSP",
                          {"结算业务参考号", "直联流水套号", "变更类型", "新支付状态", "上次支付状态",
                           "操作日期时间", "操作人员", "变更原因"});
  lvAttach.SetColumns("ATHNBR; ATHNAM; ATHSIZ", {"附件编号", "附件名称", "附件大小"});
  lvCustoms.SetColumns("CDCNBR; C_CDCCCY; CDCAMT; CDCTAM", {"报关单号", "报关单货币", "本次核注金额", "报关单总金额"});
  btnSaveList.SetHint("代发代扣业务明细清单另存");

  // The list prints through the list printer once it holds rows; a voucher
  // is printed in the voucher printing window (command 4), so the voucher
  // button stays disabled here. The agent detail and form buttons, which
  // only some installations show, stay hidden.
  btnPrint.SetEnabled(false);
  // Query enables this button and btnSaveAs only when the list holds rows. SelectionChanged
  // enables btnDel and btnOperate for the focused row.
  btnPrintList.SetEnabled(false);
  for (TQLButton* hidden : {&btnPrintDetail, &btnSaveList, &btnPrintForm, &btnQksqPrt, &btnBankLink})
    hidden->SetVisible(false);
  btnDel.SetEnabled(false);
  btnOperate.SetEnabled(false);
  btnSaveAs.SetEnabled(false);
}

// Controls are added to pnlQuery and pnlButtons in the header's declaration order. The root then
// receives, in turn, the criteria, the list, the note, the detail pages and the buttons.
void TQueryBusinessFrm::Arrange() {
  using TControls = std::initializer_list<TQLControl*>;
  for (TQLControl* c : TControls{&dtBEGDAT, &dtENDDAT, &cbxDATTYP, &cbxTRSSTU, &cbxOPTSTU, &edAccNbr, &btnBnkAccHelp,
                                 &edCLTNBR, &btnCltHelp, &lblCLTNAM, &cbxBNKTYP, &edTrdAmt, &cbxOPRTYP, &edEXTTX2,
                                 &edInnAcc, &spdInnAccHelp, &cbxTxtFlg, &edErpCm1, &btnQuery, &btnAdvancedSearch})
    pnlQuery.Add(*c);
  Root().Add(pnlQuery);
  Root().Add(lvResult);
  Root().Add(lblNote);
  tsDetail.Add(cppWebBrowser);
  tsWorkflow.Add(lvWorkflow);
  tsDirectLink.Add(lvDirectLink);
  tsAttach.Add(lvAttach);
  tsAttach.Add(btnView);
  tsCustoms.Add(lvCustoms);
  for (TQLTabSheet* page : {&tsDetail, &tsWorkflow, &tsDirectLink, &tsAttach, &tsCustoms}) pcDetail.AddPage(*page);
  Root().Add(pcDetail);
  for (TQLControl* c : TControls{&btnDel, &btnOperate, &btnPrint, &btnPrintList, &btnPrintDetail, &btnSaveList,
                                 &btnPrintForm, &btnQksqPrt, &btnBankLink, &btnSaveAs, &btnQuit})
    pnlButtons.Add(*c);
  Root().Add(pnlButtons);
}

// Rebuilds both the key string and the caption list, then resets the columns. Example: after
// "EXTTX2" (index 20), "C_BUSTYP; EXPFD1; C_EXPFD2; C_EXPFD3" goes in after "EXTTX2;". The four
// captions take indexes 21 to 24, and USRNAM moves from 21 to 25. When the index of `after` is
// negative, nothing changes.
void TQueryBusinessFrm::InsertColumns(const QLString& after, const QLString& added, const QLStringVector& captions) {
  QLString keys = lvResult.ColumnKeys();
  QLStringVector all;
  for (const TListColumn& column : lvResult.Columns()) all.push_back(column.Caption);
  const int at = lvResult.ColumnIndex(after);
  if (at < 0) return;
  const QLString marker = after + ";";
  const size_t place = keys.find(marker) + marker.size();
  keys = keys.substr(0, place) + " " + added + ";" + keys.substr(place);
  all.insert(all.begin() + at + 1, captions.begin(), captions.end());
  lvResult.SetColumns(keys, all);
}

// The inner-account box and its help button show only when the system flag APINNPAY/ISINNPAY is
// set.
void TQueryBusinessFrm::InitFormData() {
  const bool inner = SysParamFlag("APINNPAY", "ISINNPAY");
  edInnAcc.SetVisible(inner);
  spdInnAccHelp.SetVisible(inner);
  NameRemarks(edErpCm1, lvResult);
  // Picks the first date type only if none is chosen yet and the box has items.
  if (cbxDATTYP.ItemIndex() < 0 && cbxDATTYP.Count() > 0) cbxDATTYP.SetItemIndex(0);
  // The period starts as the accounting day.
  const QLString today = PlainDate(GetSessionValue("LoginInfo.AccDate"));
  // Filled only when empty, so dates already on the panel are kept.
  if (dtBEGDAT.Text().empty()) dtBEGDAT.SetText(today);
  if (dtENDDAT.Text().empty()) dtENDDAT.SetText(today);
}

// Refills the detailed-state box from the key of the state just chosen, on every change.
void TQueryBusinessFrm::cbxTRSSTUChange() { FillDetailedStatusBox(cbxOPTSTU, cbxTRSSTU.Key()); }

// Builds the same "APPAYQRYX" record 0 that Query sends, from the panel as it stands now, without
// sending it.
QLIniPlus TQueryBusinessFrm::QueryPacket() const {
  QLIniPlus packet;
  packet.SetRecord("APPAYQRYX", criteria_.Build(), 0);
  return packet;
}

// Answered from list_, which the last successful query filled; no request is sent here.
QLPropertyVector TQueryBusinessFrm::AttachmentsOf(const QLString& business) const {
  return list_.AttachmentsOf(business);
}

// The base adds the shared display names. The RIDI variant calls this first and then adds its own.
void TQueryBusinessFrm::TranslateRecords(QLPropertyVector& records) const { AddBusinessDisplayNames(records); }

// Panel checks come first, then the date order. A reversed period shows APPUB03 and puts the focus
// back on the start date without querying.
void TQueryBusinessFrm::btnQueryClick() {
  if (!CheckPanel(pnlQuery)) return;
  if (!DatesInOrder(dtBEGDAT.Text(), dtENDDAT.Text())) {
    ShowErrorText("APPUB03");
    FocusControl(dtBEGDAT);
    return;
  }
  Query(criteria_.Build());
}

void TQueryBusinessFrm::btnAdvancedSearchClick() {
  QLProperty criteria;
  if (!AskAdvancedCriteria(criteria)) return;
  Query(criteria);
}

// Returns false on anything but OK and leaves `criteria` as it was. Otherwise it copies the search
// window's criteria.
bool TQueryBusinessFrm::AskAdvancedCriteria(QLProperty& criteria) {
  TAdvancedSearchFrm search;
  if (search.ShowModal() != IDOK) return false;
  criteria = search.Criteria();
  return true;
}

// The status text is set before the request and cleared on both paths. On a failure the list,
// list_ and lastCriteria_ keep their previous values, so Requery repeats the last successful
// criteria.
bool TQueryBusinessFrm::Query(const QLProperty& criteria) {
  StatusBar.SetPanelText(1, MessageWords("APQBS01"));
  QLIniPlus request;
  request.SetRecord("APPAYQRYX", criteria, 0);
  TBusinessList list;
  try {
    list = QueryBusinessList("APPAYQR1", request);
  } catch (const TException& e) {
    StatusBar.SetPanelText(1, QLString());
    ShowErrorText(e.Message);
    return false;
  }
  StatusBar.SetPanelText(1, QLString());
  lastCriteria_ = criteria;
  queried_ = true;
  list_ = std::move(list);
  // Display names are added before the rows reach the view, so the C_ columns have text to show.
  TranslateRecords(list_.Records);
  lvResult.SetRows(list_.Records);
  // list_ keeps only what is left after the records are cleared, which AttachmentsOf reads.
  list_.Records.clear();  // the list view holds them
  btnSaveAs.SetEnabled(lvResult.RowCount() > 0);
  btnPrintList.SetEnabled(lvResult.RowCount() > 0);
  // New rows reset the detail pages and the cancel and re-entry buttons for whatever row is
  // focused now.
  SelectionChanged();
  return true;
}

const QLProperty* TQueryBusinessFrm::Selected() const { return lvResult.FocusedRow(); }

// The row number is ignored; SelectionChanged reads the focused row itself.
void TQueryBusinessFrm::lvResultSelectItem(int) { SelectionChanged(); }
