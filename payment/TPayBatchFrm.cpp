/*
 * Runs the batch payment window, whose list holds one payment per row. Records from TPaymentFrm,
 * opened for adding or editing, arrive in WndProc as WM_PAYMENT_RECORD_ADDED or
 * WM_PAYMENT_RECORD_CHANGED; CompleteRecords fills defaults, checks the amount and adds code names
 * before a row is appended or replaced. Apply sends the checked rows to APCKRPAY for a duplicate
 * check, shows them in TConfirmFrm, sends the rows kept to APPAYSAV and writes each reply back
 * onto its row by RECNUM. bulk_ is set around changes to many rows so that UpdateState recomputes
 * totals and buttons once at the end; editRow_ names the edited row only while its TPaymentFrm is
 * open.
 */
#include "payment/TPayBatchFrm.h"

#include <algorithm>

#include "business/CodeNames.h"
#include "business/PublicMethod.h"
#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "comm/ResourceText.h"
#include "comm/TQLCom.h"
#include "contracts/QLComContract.h"
#include "core/TException.h"
#include "format/AmountFormat.h"
#include "format/FieldCheck.h"
#include "payment/PayBatchPlanFrm.h"
#include "payment/PaymentRecord.h"
#include "payment/PaymentRules.h"
#include "payment/TConfirmFrm.h"
#include "payment/TPaymentFrm.h"
#include "session/ModuleGlobals.h"
#include "session/Session.h"
#include "session/WindowFactory.h"

namespace {

// Each registration creates its window class by name; the second creates TPayBatchFrm_RIDI, whose
// list has its own columns.
const TWindowClassRegistration kRegistration("TPayBatchFrm",
                                             [](const QLString&) { return std::make_unique<TPayBatchFrm>(); });
const TWindowClassRegistration kRegistrationRidi("TPayBatchFrm_RIDI",
                                                 [](const QLString&) { return std::make_unique<TPayBatchFrm_RIDI>(); });

// The first column shows the reference number, and the business number once
// the server recorded the row; a display key, so the reference number
// itself is never overwritten.
constexpr const char* kNumberKey = "C_REFNBR";
// Section name used for the records in both the APCKRPAY and the APPAYSAV request.
constexpr const char* kPayments = "APPAYSAVX";

// Codes and the parameter tables that name them: code key, name key, table.
struct TCodeTable {
  const char* Code;
  const char* Name;
  const char* Table;
};
// Each entry makes AddPropertyColumn write a name column beside the code; names starting with
// "C_", and OPRNAM, are left out of what SubmitRecord sends.
constexpr TCodeTable kCodeTables[] = {
    {"PAYTYP", "C_PAYTYP", "APPAYTY2"}, {"OPRTYP", "OPRNAM", "APOPRTY3"}, {"BNKTYP", "C_BNKTYP", "APBNKTYP"},
    {"OPRMOD", "C_OPRMOD", "APOPRMOD"}, {"TRASTY", "C_TRASTY", "APTRASTY"}, {"TRSCAT", "C_TRSCAT", "APTRSCTG"},
    {"REVTYP", "C_REVTYP", "APRECTYP"}, {"CRSITF", "C_CRSITF", "APVALFLG"},
};
// Added only when Insurance() is true.
constexpr TCodeTable kInsuranceTables[] = {
    {"BUSTYP", "C_BUSTYP", "APEXPBUS"}, {"EXPFD2", "C_EXPFD2", "APREVTYP"}, {"EXPFD3", "C_EXPFD3", "APBILFLG"}};

// Defaults of an imported row that leaves them empty: the pay type of the
// single payment window (kDefaultPayType), the manual pay channel (nothing
// leaves the bank automatically unless the file asks for it) and not urgent.
constexpr const char* kDefaultChannel = "1";
constexpr const char* kDefaultUrgent = "N";

// The message code of a last result "CODE:text".
QLString ResultCode(const QLString& errmsg) {
  // "APPSA85:text" gives "APPSA85"; a text with no colon is returned whole, trimmed.
  const size_t colon = errmsg.find(':');
  return (colon == QLString::npos ? errmsg : QLString(errmsg.substr(0, colon))).Trim();
}

// Error prefix for a 1-based row number, as the callers of CompleteRecords pass it.
QLString RowText(int row) { return "第" + QLString::FromInt(row) + "行："; }

}  // namespace

TPayBatchFrm::TPayBatchFrm() {
  SetCaption("批量支付经办");
  Width = 1000;
  Height = 620;

  for (TQLControl* c : std::initializer_list<TQLControl*>{&btnAdd, &btnModify, &btnDelete, &btnClear, &btnFileInput,
                                                           &btnSave, &btnExport, &btnModPln, &btnApply, &btnExit,
                                                           &cbSelectAll, &cbAutoDel})
    pnlTop.Add(*c);
  Root().Add(pnlTop);
  Root().Add(lvResult);
  Root().Add(lblTotal);
  Root().Add(lblChecked);
  Root().Add(lblHint);
  Root().Add(lblErrMsg);
  Root().Add(lblDetailHint);
  Root().Add(lvDetail);

  lvResult.Title = "批量支付经办";
  lvResult.SetCheckBoxes(true);
  lvResult.MultiSelect = true;
  lvResult.SetSummary("TRSAMT", "CCYNAM");
  SetListColumns();
  lvDetail.Title = "明细信息";
  lvDetail.SetColumns("ITEM; VALUE", {"项目", "内容"});

  btnAdd.OnClick = [this](TQLButton&) { btnAddClick(); };
  btnModify.OnClick = [this](TQLButton&) { btnModifyClick(); };
  btnDelete.OnClick = [this](TQLButton&) { btnDeleteClick(); };
  btnClear.OnClick = [this](TQLButton&) { btnClearClick(); };
  btnFileInput.OnClick = [this](TQLButton&) { btnFileInputClick(); };
  btnSave.OnClick = [this](TQLButton&) { btnSaveClick(); };
  btnExport.OnClick = [this](TQLButton&) { btnExportClick(); };
  btnModPln.OnClick = [this](TQLButton&) { btnModPlnClick(); };
  btnApply.OnClick = [this](TQLButton&) { btnApplyClick(); };
  btnExit.OnClick = [this](TQLButton&) { btnExitClick(); };
  cbSelectAll.OnClick = [this](TQLCheckBox& box) {
    // bulk_ silences OnItemChecked while every row changes; UpdateState then runs once.
    bulk_ = true;
    lvResult.CheckAll(box.Checked());
    bulk_ = false;
    UpdateState();
  };
  lvResult.OnSelectItem = [this](TQLListView&, int row) { lvResultSelectItem(row); };
  // A change of many rows at once updates the totals once, at its end.
  lvResult.OnItemChecked = [this](TQLListView&, int) {
    if (!bulk_) UpdateState();
  };
  // A double click opens the same edit as btnModify.
  lvResult.OnDblClick = [this](TQLListView&) { btnModifyClick(); };
  UpdateState();
}

void TPayBatchFrm::SetListColumns() {
  // Keys and headings are paired by position; the first column is the display key kNumberKey.
  lvResult.SetColumns(QLString(kNumberKey) +
                          "; CLTNBR; ITMNBR; CLTACC; INNACC; TRSAMT; CCYNAM; TRSUSE; REVNAM; REVACC; REVBNK; EXTTX1; "
                          "C_TRASTY; ERRMSG",
                      {"业务流水号", "客户号", "资金预算编号", "付款客户账号", "付款内部账号", "金额", "币种", "用途",
                       "收款人名称", "收款人账号", "收款人开户行", "摘要", "转账方式", "返回信息"});
}

// The base constructor has already set the base columns; this replaces them with the longer list.
TPayBatchFrm_RIDI::TPayBatchFrm_RIDI() { SetListColumns(); }

void TPayBatchFrm_RIDI::SetListColumns() {
  lvResult.SetColumns(QLString(kNumberKey) +
                          "; CLTNBR; ITMNBR; CLTACC; INNACC; TRSAMT; CCYNAM; TRSUSE; REVNAM; REVACC; REVBNK; "
                          "C_BUSTYP; EXPFD1; C_EXPFD2; C_EXPFD3; EXTTX1; C_TRASTY; ERRMSG",
                      {"业务流水号", "客户号", "资金预算编号", "付款客户账号", "付款内部账号", "金额", "币种", "用途",
                       "收款人名称", "收款人账号", "收款人开户行", "子业务类型", "立案日期", "支付对象", "回票标志",
                       "摘要", "转账方式", "返回信息"});
}

void TPayBatchFrm::InitFormData() {
  // The capital plan is changed only where plans are in use.
  btnModPln.SetVisible(SysParamFlag("APCAPPLN", "HASOPR"));
  UpdateState();
}

void TPayBatchFrm::UpdateState() {
  const bool rows = lvResult.RowCount() > 0;
  // Clear, Delete, Modify and Save need at least one row; the plan change and Apply also need a
  // checked row.
  btnClear.SetEnabled(rows);
  btnDelete.SetEnabled(rows);
  btnModify.SetEnabled(rows);
  btnSave.SetEnabled(rows);
  btnModPln.SetEnabled(rows && lvResult.CheckedCount() > 0);
  btnApply.SetEnabled(lvResult.CheckedCount() > 0);
  // The first caption sums all rows, the second only the checked ones.
  lblTotal.SetCaption(lvResult.SummaryText(false));
  lblChecked.SetCaption(lvResult.SummaryText(true));
}

// ---- Rows.

void TPayBatchFrm::AppendRows(QLPropertyVector records) {
  bulk_ = true;
  for (QLProperty& record : records) {
    // The number column starts as the reference number; ApplyResults replaces it with the business
    // number.
    record[kNumberKey] = record.GetValue("REFNBR");
    // Each row is added checked.
    lvResult.AddRow(record, true);
  }
  bulk_ = false;
  UpdateState();
}

// firstRow is the 1-based list number of records[0], used only in error texts.
void TPayBatchFrm::CompleteRecords(QLPropertyVector& records, int firstRow) const {
  PublicMethod pm;
  for (size_t i = 0; i < records.size(); ++i) {
    QLProperty& r = records[i];
    if (r.GetValue("OPRTYP").Trim().empty()) r["OPRTYP"] = kDefaultPayType;
    if (r.GetValue("OPRMOD").Trim().empty()) r["OPRMOD"] = kDefaultChannel;
    if (r.GetValue("PAYSON").Trim().empty()) r["PAYSON"] = kDefaultUrgent;
    // The amount exactly as written, in its currency form: an amount with
    // more than two decimals or none at all is refused, never rounded.
    const QLString written = r.GetValue("TRSAMT").Trim();
    // Only a written amount containing a comma goes through StrFToCurrency first.
    const QLString amount = written.find(',') != QLString::npos ? StrFToCurrency(written) : written;
    // Any amount containing '-', or whose StrToCurrency form is "0.00", is refused; for the third
    // row the message starts with "第3行".
    if (!IsCurrency(amount) || amount.find('-') != QLString::npos || StrToCurrency(amount) == "0.00")
      throw TException(RowText(firstRow + static_cast<int>(i)) + "金额不正确（" + written + "）");
    // The stored amount is the normalised currency form.
    r["TRSAMT"] = StrToCurrency(amount);
  }
  for (const TCodeTable& t : kCodeTables) pm.AddPropertyColumn(records, t.Code, t.Name, t.Table);
  if (Insurance())
    for (const TCodeTable& t : kInsuranceTables) pm.AddPropertyColumn(records, t.Code, t.Name, t.Table);
  // Currency names are added last, once all amounts have passed.
  TranslateCodes(records, "CCYNBR", "CCYNAM", QLString(), cnCurrency);
}

void TPayBatchFrm::btnAddClick() {
  TPaymentFrm payment;
  // Modal; a new record arrives through WndProc while the dialog is open.
  payment.SetOpener(TPaymentMode::BatchAdd, Handle());
  payment.ShowModal();
}

void TPayBatchFrm::btnModifyClick() {
  const int row = lvResult.ItemIndex();
  if (row < 0) {
    ShowInfoText("请选择要修改的记录");
    return;
  }
  // A row the server has recorded is a business of its own now: changed
  // here it would lose its business number and could go out a second time.
  const QLString business = lvResult.Row(row).GetValue("BUSNBR").Trim();
  if (!business.empty()) {
    ShowInfoText("该笔业务已经办成功（业务流水号：" + business + "），不能修改");
    return;
  }
  // Set before ShowModal so a change message arriving during the dialog knows which row it
  // replaces; reset afterwards.
  editRow_ = row;
  TPaymentFrm payment;
  payment.SetOpener(TPaymentMode::BatchEdit, Handle(), lvResult.Row(row));
  payment.ShowModal();
  editRow_ = -1;
}

intptr_t TPayBatchFrm::WndProc(unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_PAYMENT_RECORD_ADDED || message == WM_PAYMENT_RECORD_CHANGED) {
    // wParam carries a pointer to the record; a null pointer is ignored and the record is copied.
    const auto* given = reinterpret_cast<const QLProperty*>(wParam);
    if (given == nullptr) return 0;
    QLPropertyVector one{*given};
    // The last result and SETNBR are dropped, so an edited or new row carries no earlier outcome
    // and no warning confirmation.
    one[0].erase("ERRMSG");
    one[0].erase("SETNBR");
    try {
      // The row number for errors is the edited row's (index 2 gives "第3行"), otherwise the number
      // after the last row.
      CompleteRecords(one, message == WM_PAYMENT_RECORD_CHANGED && editRow_ >= 0 ? editRow_ + 1
                                                                                 : lvResult.RowCount() + 1);
    } catch (const TException& e) {
      ShowErrorText(e.Message);
      return 0;
    }
    if (message == WM_PAYMENT_RECORD_ADDED) {
      AppendRows(std::move(one));
      return 1;
    }
    // A change with no row being edited has no row to replace: not taken.
    if (editRow_ < 0 || editRow_ >= lvResult.RowCount()) return 0;
    // The number column goes back to the reference number.
    one[0][kNumberKey] = one[0].GetValue("REFNBR");
    lvResult.SetRow(editRow_, one[0]);
    // Refreshes the error label from the replaced row.
    lvResultSelectItem(editRow_);
    UpdateState();
    return 1;
  }
  return TTemplateFrm::WndProc(message, wParam, lParam);
}

void TPayBatchFrm::btnDeleteClick() {
  std::vector<int> rows = lvResult.SelectedIndices();
  if (rows.empty()) {
    ShowInfoText("请选择要删除的记录");
    return;
  }
  if (WindowSystem().MessageBox(MessageWords("NC2PB28"), Caption(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Rows are deleted from the highest index down, so earlier deletions do not shift indexes still
  // to be deleted: rows 1 and 3 go as 3, then 1.
  std::sort(rows.rbegin(), rows.rend());
  bulk_ = true;
  for (int row : rows) lvResult.DeleteRow(row);
  bulk_ = false;
  lvResultSelectItem(-1);
  UpdateState();
}

void TPayBatchFrm::btnClearClick() {
  lvResult.Clear();
  lvResultSelectItem(-1);
  UpdateState();
}

void TPayBatchFrm::lvResultSelectItem(int row) {
  // Out-of-range rows show an empty error; -1 also empties the detail list.
  lblErrMsg.SetCaption(row >= 0 && row < lvResult.RowCount() ? lvResult.Row(row).GetValue("ERRMSG") : QLString());
  if (row < 0) lvDetail.Clear();
}

bool TPayBatchFrm::WindowKey(int key, bool ctrl) {
  // F5 or Ctrl+F shows the detail; returning true consumes the key.
  if (key == VK_F5 || (ctrl && (key == 'F' || key == 'f'))) {
    ShowDetail();
    return true;
  }
  return false;
}

void TPayBatchFrm::ShowDetail() {
  const int row = lvResult.ItemIndex();
  lvDetail.Clear();
  if (row < 0) return;
  try {
    PublicMethod pm;
    for (const QLString& line : pm.getDetail(lvResult.Row(row))) {
      const size_t eq = line.find('=');
      QLProperty item;
      // Each line "item=value" is split at its first '='; a line without '=' is all item, with an
      // empty value.
      item["ITEM"] = eq == QLString::npos ? line : QLString(line.substr(0, eq));
      item["VALUE"] = eq == QLString::npos ? QLString() : line.substr(eq + 1);
      lvDetail.AddRow(item);
    }
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

// ---- Capital plan.

void TPayBatchFrm::btnModPlnClick() {
  const std::vector<int> rows = lvResult.CheckedIndices();
  if (rows.empty()) {
    ShowInfoText("NC2PB01");
    return;
  }
  TPayBatchPlanFrm plans;
  // Items are loaded for the customer of the first checked row.
  plans.Customer = lvResult.Row(rows.front()).GetValue("CLTNBR");
  // The status panel shows a loading text, cleared on both the failure and the success path.
  StatusBar.SetPanelText(1, MessageWords("APPBO10"));
  try {
    plans.LoadItems();
  } catch (const TException& e) {
    StatusBar.SetPanelText(1, QLString());
    ShowErrorText(e.Message);
    return;
  }
  StatusBar.SetPanelText(1, QLString());
  if (plans.ShowModal() != IDOK) return;
  const QLProperty& item = plans.Selected();
  // Every key in kCapitalPlanKeys is written into each checked row.
  for (int row : rows)
    for (const char* key : kCapitalPlanKeys) lvResult.SetCell(row, key, item.GetValue(key));
}

// ---- Submission.

QLProperty TPayBatchFrm::SubmitRecord(const QLProperty& row) {
  QLProperty record;
  for (const auto& [key, value] : row) {
    // Display companions and the last result stay in the window.
    if (key.rfind("C_", 0) == 0 || key == "ERRMSG" || key == "OPRNAM" || key == "CCYNAM" || key == "BUSNBR")
      continue;
    record[key] = value;
  }
  // An empty SETNBR is removed, so the server sees the key only when it is set.
  if (record.GetValue("SETNBR").empty()) record.erase("SETNBR");
  return record;
}

void TPayBatchFrm::Submit() {
  const std::vector<int> checked = lvResult.CheckedIndices();
  // Thrown to btnApplyClick, which shows it.
  if (checked.empty()) throw TException("NC2PB01");

  QLPropertyVector records;
  std::map<QLString, int> rowOfRecnum;
  records.reserve(checked.size());
  for (int row : checked) {
    QLProperty record = SubmitRecord(lvResult.Row(row));
    // A warning the server gave this row last time is confirmed by
    // submitting the row again.
    const QLString code = ResultCode(lvResult.Row(row).GetValue("ERRMSG"));
    // A row whose last result was APPSA85 or APPSA86 is sent with SETNBR "1".
    if (code == "APPSA85" || code == "APPSA86") record["SETNBR"] = "1";
    // RECNUM is the 1-based list row, unique per row; index 4 gives "5". It maps the server's
    // answers back to rows.
    const QLString recnum = QLString::FromInt(row + 1);
    record["RECNUM"] = recnum;
    rowOfRecnum[recnum] = row;
    records.push_back(std::move(record));
  }

  QLIniPlus request;
  // The use code of the first record's OPRTYP applies to the whole request.
  request.SetValue("SYCOMSRCX", "USECOD", PaymentUseCode(records.front().GetValue("OPRTYP")));
  request.SetSection(kPayments, records);
  const QLIniPlus check = ModuleQLCom().CommString("APCKRPAY", request, kQLComExchangeMode);

  std::vector<bool> repeated(records.size(), false);
  std::map<QLString, size_t> indexOfRecnum;
  for (size_t i = 0; i < records.size(); ++i) indexOfRecnum[records[i].GetValue("RECNUM")] = i;
  // Answers with an unknown RECNUM are ignored; only a trimmed, case-insensitive "TRUE" marks a
  // repeat.
  for (const QLProperty& answer : check.GetSection("APCKRPAYZ")) {
    auto found = indexOfRecnum.find(answer.GetValue("RECNUM").Trim());
    if (found != indexOfRecnum.end() && answer.GetValue("REPEAT").Trim().UpperCase() == "TRUE")
      repeated[found->second] = true;
  }

  QLPropertyVector shown;
  shown.reserve(records.size());
  // The confirmation rows are the list rows, in the same order as records, so CheckedRows indexes
  // records directly.
  for (int row : checked) shown.push_back(lvResult.Row(row));
  TConfirmFrm confirm;
  confirm.SetRecords(shown, repeated);
  // Cancel or no kept row ends the submission with the list unchanged.
  if (confirm.ShowModal() != IDOK) return;
  const std::vector<int> keep = confirm.CheckedRows();
  if (keep.empty()) return;
  QLPropertyVector chosen;
  chosen.reserve(keep.size());
  for (int i : keep) chosen.push_back(records[static_cast<size_t>(i)]);
  // The same request is reused: the use code stays, and the payments section is replaced by the
  // kept rows.
  request.SetSection(kPayments, chosen);

  const QLIniPlus reply = ModuleQLCom().CommString("APPAYSAV", request, kQLComExchangeMode);
  std::map<QLString, int> sentRows;
  // Only the rows actually sent are mapped, so ApplyResults accounts for each of them.
  for (const QLProperty& r : chosen) sentRows[r.GetValue("RECNUM")] = rowOfRecnum[r.GetValue("RECNUM")];
  ApplyResults(reply.GetSection("APPAYSAVZ"), sentRows);
}

void TPayBatchFrm::ApplyResults(const QLPropertyVector& replies, const std::map<QLString, int>& rowOfRecnum) {
  // The outcome of every row first, then the list changes in one go.
  std::map<int, QLProperty> outcome;
  for (const QLProperty& reply : replies) {
    auto found = rowOfRecnum.find(reply.GetValue("RECNUM").Trim());
    // A RECNUM not sent is ignored; a second reply for the same row replaces the first.
    if (found != rowOfRecnum.end()) outcome[found->second] = reply;
  }
  int failed = 0;
  QLString firstFailure;
  std::vector<int> succeeded;
  bulk_ = true;
  // In list order, so that the first failure shown is the first in the list.
  std::vector<int> sent;
  // The map is ordered by RECNUM text, where "10" sorts before "9", hence the numeric sort of the
  // rows.
  for (const auto& entry : rowOfRecnum) sent.push_back(entry.second);
  std::sort(sent.begin(), sent.end());
  for (int row : sent) {
    auto found = outcome.find(row);
    if (found == outcome.end()) {
      // Sent, but the reply says nothing of it: the operator must look it
      // up before sending it again (the duplicate check will tell).
      const QLString text = "NORESULT:服务器未返回该笔记录的结果，请查询后再提交";
      lvResult.SetCell(row, "ERRMSG", text);
      lvResult.SetChecked(row, true);
      ++failed;
      if (firstFailure.empty()) firstFailure = text;
      continue;
    }
    const QLProperty& reply = found->second;
    const QLString code = reply.GetValue("ERRCOD").Trim();
    // On "0000000" the row keeps its business number, which also replaces the number column, and
    // is unchecked, so a later Apply skips it; failed rows stay checked for resending.
    if (code == "0000000") {
      const QLString business = reply.GetValue("BUSNBR").Trim();
      lvResult.SetCell(row, "BUSNBR", business);
      lvResult.SetCell(row, kNumberKey, business);
      lvResult.SetCell(row, "ERRMSG", "APPB001:" + MessageWords("APPB001  ;" + business));
      lvResult.SetChecked(row, false);
      succeeded.push_back(row);
    } else {
      const QLString text = code + ":" + reply.GetValue("ERRMSG");
      lvResult.SetCell(row, "ERRMSG", text);
      lvResult.SetChecked(row, true);
      ++failed;
      if (firstFailure.empty()) firstFailure = text;
    }
  }
  if (cbAutoDel.Checked()) {
    // Successful rows are deleted from the highest index down, and only when cbAutoDel is checked.
    std::sort(succeeded.rbegin(), succeeded.rend());
    for (int row : succeeded) lvResult.DeleteRow(row);
    if (!succeeded.empty()) lvResultSelectItem(-1);
  }
  bulk_ = false;
  UpdateState();
  if (failed > 0) {
    lblErrMsg.SetCaption(firstFailure);
    // The failed count goes into the notice; the first failure in list order stays in the error
    // label.
    ShowInfoText("NC2PB31  ;" + QLString::FromInt(failed));
  }
}

void TPayBatchFrm::btnApplyClick() {
  // Checked again here, so an empty selection gives a notice without calling Submit.
  if (lvResult.CheckedCount() == 0) {
    ShowInfoText("NC2PB01");
    return;
  }
  try {
    Submit();
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

// ---- Closing.

void TPayBatchFrm::btnExitClick() {
  if (lvResult.RowCount() > 0) {
    const int answer =
        WindowSystem().MessageBox(MessageWords("NC3TO05"), Caption(), MB_YESNOCANCEL | MB_ICONQUESTION);
    // Cancel keeps the window open; Yes closes only after a successful export; No closes without
    // exporting.
    if (answer == IDCANCEL) return;
    if (answer == IDYES && !ExportWithDialog()) return;
  }
  Close();
}
