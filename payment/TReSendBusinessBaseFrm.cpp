// The base of the re-send windows: the controls both share, the query, the
// selected row, the approval history, the list's print and save, and one
// action sent for the checked rows.
#include "payment/TReSendBusinessBaseFrm.h"

#include "business/PublicMethod.h"
#include "comm/PagedQuery.h"
#include "comm/ResourceText.h"
#include "comm/TQLCom.h"
#include "contracts/QLComContract.h"
#include "core/TException.h"
#include "format/DateFormat.h"
#include "payment/BusinessPages.h"
#include "payment/QueryRules.h"
#include "payment/ResendRules.h"
#include "session/Session.h"

namespace {

// Letter keys arrive with their upper-case character code as the virtual-key code, so Ctrl+F is
// compared with 'F'.
constexpr int VK_F = 'F';

}  // namespace

// The four print and save buttons start disabled: the two list buttons wait for Query to find
// rows, the two detail buttons for SelectionChanged to see an agent business.
TReSendBusinessBaseFrm::TReSendBusinessBaseFrm() {
  SetCaption("支付重发基类窗口");
  Width = 1000;
  Height = 700;

  dtBEGDAT.DataField = "BEGDAT";
  dtBEGDAT.SetTextType(ttDate);
  dtBEGDAT.SetCanBeEmpty(false);
  dtENDDAT.DataField = "ENDDAT";
  dtENDDAT.SetTextType(ttDate);
  dtENDDAT.SetCanBeEmpty(false);
  // The reason or opinion: 30 characters, 60 bytes in GBK.
  edCACRSN.TextFormat().MaxLength = 60;
  // These switches shape what criteria_.Build() returns, and so what Criteria() hands to every
  // QueryRows call.
  criteria_.OmitEmpty = true;
  criteria_.Hidden = THiddenField::Omit;
  criteria_.PlainDates = true;

  // The check boxes feed CheckedCount and CheckedRows in SendForChecked; the focused row, not the
  // checked ones, drives the label, the detail buttons and the history.
  lvResult.SetCheckBoxes(true);
  lvResult.SetHint("按下F5或者Ctrl + F可以显示记录明细信息!双击记录可查看审批流程!");
  lvResult.SetColumns(
      "BUSNBR; CLTACC; CLACNM; C_CCYNBR; TRSAMT; REVACC; REVNAM; REVBNK; TRSUSE; OPRTYPCNM; C_OPTSTU; C_STACOD; "
      "ERRCOD; SNDCNT; REFNBR; USRNAM; REQDAT",
      {"业务流水号", "账号", "账号名称", "币种", "金额", "对方账号", "对方户名", "对方开户行", "用途", "业务类型",
       "业务状态", "直联状态", "银行错误信息", "发送次数", "业务参考号", "经办人", "经办日期"});
  lvResult.SetSummary("TRSAMT", "C_CCYNBR");
  lvWorkflow.Title = "审批流程";
  lvWorkflow.SetColumns("USRNAM; KEYVAL; C_OPRSTP; OPRTXT; OPRTIM; OPRDAT",
                        {"操作用户", "业务流水号", "操作步骤", "描述", "时间", "日期"});
  btnSaveList.SetHint("代发代扣业务明细清单另存");
  btnPrintDetail.SetEnabled(false);
  btnSaveList.SetEnabled(false);
  btnPrintList.SetEnabled(false);
  btnSaveAs.SetEnabled(false);

  using TControls = std::initializer_list<TQLControl*>;
  // pnlFields and pnlActions are placed while still empty; a derived constructor runs after this
  // one and fills them, so its controls end up inside pnlQuery and pnlAction, the panels that
  // criteria_ and the two CheckPanel calls work on.
  for (TQLControl* c : TControls{&dtBEGDAT, &dtENDDAT, &pnlFields, &btnQuery}) pnlQuery.Add(*c);
  Root().Add(pnlQuery);
  for (TQLControl* c : TControls{&lvResult, &lbErrCod, &lvWorkflow}) gbResult.Add(*c);
  Root().Add(gbResult);
  for (TQLControl* c : TControls{&edCACRSN, &pnlActions}) pnlAction.Add(*c);
  Root().Add(pnlAction);
  for (TQLControl* c : TControls{&btnPrintList, &btnSaveAs, &btnPrintDetail, &btnSaveList, &btnQuit})
    pnlButtons.Add(*c);
  Root().Add(pnlButtons);

  btnQuery.OnClick = [this](TQLButton&) { btnQueryClick(); };
  btnPrintList.OnClick = [this](TQLButton&) { btnPrintListClick(); };
  btnSaveAs.OnClick = [this](TQLButton&) { btnSaveAsClick(); };
  btnPrintDetail.OnClick = [this](TQLButton&) { btnPrintDetailClick(); };
  btnSaveList.OnClick = [this](TQLButton&) { btnSaveListClick(); };
  btnQuit.OnClick = [this](TQLButton&) { btnQuitClick(); };
  lvResult.OnSelectItem = [this](TQLListView&, int row) { lvResultSelectItem(row); };
  lvResult.OnDblClick = [this](TQLListView&) { lvResultDblClick(); };
}

void TReSendBusinessBaseFrm::InitFormData() {
  // Set here rather than in the constructor, so the title takes the caption that a derived
  // constructor set after the base one ran.
  lvResult.Title = Caption();
  lbErrCod.SetCaption(MessageWords("APQBS43") + ":");
  const QLString today = PlainDate(GetSessionValue("LoginInfo.AccDate"));
  // Only empty dates take the session's accounting date, so dates already entered survive another
  // InitFormData.
  if (dtBEGDAT.Text().empty()) dtBEGDAT.SetText(today);
  if (dtENDDAT.Text().empty()) dtENDDAT.SetText(today);
}

QLProperty TReSendBusinessBaseFrm::Criteria() const { return criteria_.Build(); }

void TReSendBusinessBaseFrm::btnQueryClick() {
  // CheckPanel covers the whole query panel, the window's own criteria included; only then is the
  // period compared, and a reversed one puts the focus back on the begin date.
  if (!CheckPanel(pnlQuery)) return;
  if (!DatesInOrder(dtBEGDAT.Text(), dtENDDAT.Text())) {
    ShowErrorText("APPUB03");
    FocusControl(dtBEGDAT);
    return;
  }
  Query();
}

bool TReSendBusinessBaseFrm::Query() {
  // The working text is cleared on both paths; on a failure the list, the history and the buttons
  // keep their previous state.
  StatusBar.SetPanelText(1, MessageWords("APQBS01"));
  QLPropertyVector rows;
  try {
    rows = QueryRows(Criteria());
  } catch (const TException& e) {
    StatusBar.SetPanelText(1, QLString());
    ShowErrorText(e.Message);
    return false;
  }
  StatusBar.SetPanelText(1, QLString());
  AddBusinessDisplayNames(rows);
  lvResult.SetRows(rows);
  // The history belonged to the previous result, so it goes; SelectionChanged then brings the
  // label and detail buttons in line with the row the new list focuses, or with none.
  lvWorkflow.Clear();
  btnPrintList.SetEnabled(lvResult.RowCount() > 0);
  btnSaveAs.SetEnabled(lvResult.RowCount() > 0);
  SelectionChanged();
  return true;
}

const QLProperty* TReSendBusinessBaseFrm::Selected() const { return lvResult.FocusedRow(); }

void TReSendBusinessBaseFrm::lvResultSelectItem(int) { SelectionChanged(); }

void TReSendBusinessBaseFrm::SelectionChanged() {
  const QLProperty* business = Selected();
  const QLString label = MessageWords("APQBS43") + ":";
  // With no row the label shows only its words and colon, so an old error code never stays beside
  // an empty list.
  lbErrCod.SetCaption(business != nullptr ? QLString(label + business->GetValue("ERRCOD")) : label);
  const bool agent = business != nullptr && IsAgentBusinessType(business->GetValue("OPRTYP"));
  btnPrintDetail.SetEnabled(agent);
  btnSaveList.SetEnabled(agent);
}

void TReSendBusinessBaseFrm::lvResultDblClick() {
  const QLProperty* business = Selected();
  if (business == nullptr) return;
  // A business whose WKFNBR is blank after trimming gets an information message instead of a
  // history query; the F5 and Ctrl+F path through WindowKey skips this test.
  if (business->GetValue("WKFNBR").Trim().empty()) {
    ShowInfoText("APPUB49");
    return;
  }
  ShowHistory();
}

void TReSendBusinessBaseFrm::ShowHistory() {
  const QLProperty* business = Selected();
  if (business == nullptr) return;
  // Cleared before the request, so a failed query leaves an empty history rather than that of
  // another business.
  lvWorkflow.Clear();
  try {
    lvWorkflow.SetRows(QueryWorkflow(business->GetValue("BUSNBR")));
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

bool TReSendBusinessBaseFrm::WindowKey(int key, bool ctrl) {
  // With Ctrl held only F counts, without it only F5; any other key returns false without acting.
  if (ctrl ? key != VK_F : key != VK_F5) return false;
  ShowHistory();
  return true;
}

void TReSendBusinessBaseFrm::btnPrintListClick() { lvResult.RunAction(TListAction::PrintAll); }

void TReSendBusinessBaseFrm::btnSaveAsClick() { lvResult.RunAction(TListAction::SaveAll); }

bool TReSendBusinessBaseFrm::DetailList(TQLListView& details) {
  const QLProperty* business = Selected();
  // No selection, or a business not of an agent type, returns false before anything is requested
  // or shown.
  if (business == nullptr || !IsAgentBusinessType(business->GetValue("OPRTYP"))) return false;
  details.Title = business->GetValue("BUSNBR");
  details.SetColumns("REVACC; REVNAM; WAGMNY; REVBNK; TRSDSP; STSCOD; ERRTXT",
                     {"收方账号", "收方户名", "金额", "收方开户行", "摘要", "状态", "错误信息"});
  QLProperty request;
  request["BUSNBR"] = business->GetValue("BUSNBR");
  QLPropertyVector rows;
  try {
    CommQuerySection("APSALQRY", "APSALQRYX", "APSALQRYZ", request, rows);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return false;
  }
  details.SetRows(rows);
  return true;
}

void TReSendBusinessBaseFrm::btnPrintDetailClick() {
  // The detail list is a local control never added to the window; it only carries the rows through
  // the print action.
  TQLListView details("lvDetail");
  if (DetailList(details)) details.RunAction(TListAction::PrintAll);
}

void TReSendBusinessBaseFrm::btnSaveListClick() {
  TQLListView details("lvDetail");
  if (DetailList(details)) details.RunAction(TListAction::SaveAll);
}

bool TReSendBusinessBaseFrm::SendForChecked(const QLString& noneChecked, const QLString& transaction,
                                            const std::function<QLIniPlus(const QLPropertyVector&)>& packet,
                                            const QLString& replySection) {
  // The checked count is tested before CheckPanel, so an empty selection gets its own message
  // before the reason field is validated.
  if (lvResult.CheckedCount() == 0) {
    ShowInfoText(noneChecked);
    return false;
  }
  if (!CheckPanel(pnlAction)) return false;
  StatusBar.SetPanelText(1, MessageWords("APSTM09"));
  QLIniPlus reply;
  try {
    // The packet is built from the checked rows only after both checks pass; a thrown TException
    // leaves the list and the reason untouched.
    reply = ModuleQLCom().CommString(transaction, packet(lvResult.CheckedRows()), kQLComExchangeMode);
  } catch (const TException& e) {
    StatusBar.SetPanelText(1, QLString());
    ShowErrorText(e.Message);
    return false;
  }
  StatusBar.SetPanelText(1, MessageWords("APUNI00"));
  PublicMethod().ShowResult(reply, replySection);
  // The reason is cleared only after a reply was shown, so a failed exchange keeps the text for
  // another attempt.
  edCACRSN.SetText(QLString());
  // Handled businesses leave the list; those that failed stay.
  Query();
  // True once the exchange succeeded, whatever the re-query returns.
  return true;
}
