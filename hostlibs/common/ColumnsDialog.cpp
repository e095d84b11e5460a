/*
 * Builds the column-choice window from the caller's column records; on OK it keeps the checked
 * rows in chosen_, or shows a notice and stays open when none is checked.
 */
#include "hostlibs/common/ColumnsDialog.h"

#include "platform/WindowSystem.h"

TColumnsDialog::TColumnsDialog(const QLPropertyVector& columns, TNotice notice)
    : TCommonDialogWindow("TColumnsDlg", "选择显示列"), notice_(std::move(notice)) {
  lvColumns.Title = Caption();
  lvColumns.SetCheckBoxes(true);
  lvColumns.SetColumns("KEY; NAME", {"字段", "列名"});
  for (const QLProperty& column : columns)
    lvColumns.AddRow(column, column.GetValue("VISIBLE").Trim().UpperCase() != "N");
  root_.Add(lvColumns);
  root_.Add(btnOK);
  root_.Add(btnCancel);
  btnCancel.ModalResult = IDCANCEL;
  btnOK.OnClick = [this](TQLButton&) { Confirm(); };
}

void TColumnsDialog::Confirm() {
  QLPropertyVector chosen = lvColumns.CheckedRows();
  if (chosen.empty()) {
    notice_("请至少选择一列");
    return;
  }
  chosen_ = std::move(chosen);
  EndModal(IDOK);
}
