/*
 * Builds the selection dialog's controls from its criteria and wires the buttons. The query button
 * runs the supplied query with the trimmed, non-empty criteria and fills the list. OK or a
 * double-click records the selected row and ends the dialog with IDOK.
 */
#include "hostlibs/common/SelectDialog.h"

#include "core/TException.h"
#include "platform/WindowSystem.h"

TSelectDialog::TSelectDialog(QLString className, QLString caption, const std::vector<TCriterion>& criteria,
                             const QLString& columnKeys, const QLStringVector& columnCaptions, TQuery query,
                             TNotice notice)
    : TCommonDialogWindow(std::move(className), std::move(caption)),
      criteria_(criteria),
      query_(std::move(query)),
      notice_(std::move(notice)) {
  // edits_ is filled in the order of criteria_, so index i of both names the same field;
  // SetCriteria and Criteria rely on this.
  for (const TCriterion& criterion : criteria_) {
    auto edit = std::make_unique<TQLEdit>(criterion.Name, criterion.Caption);
    edit->DataField = criterion.Key;
    // A MaxLength of 0 or less leaves the edit's own limit.
    if (criterion.MaxLength > 0) edit->TextFormat().MaxLength = criterion.MaxLength;
    pnlCriteria.Add(*edit);
    edits_.push_back(std::move(edit));
  }
  pnlCriteria.Add(btnQuery);
  root_.Add(pnlCriteria);
  lvList.Title = Caption();
  lvList.SetColumns(columnKeys, columnCaptions);
  root_.Add(lvList);
  root_.Add(btnOK);
  root_.Add(btnCancel);

  btnCancel.ModalResult = IDCANCEL;
  btnQuery.OnClick = [this](TQLButton&) { Query(); };
  btnOK.OnClick = [this](TQLButton&) { Confirm(); };
  lvList.OnDblClick = [this](TQLListView&) { Confirm(); };
}

void TSelectDialog::SetCriteria(const QLProperty& values, bool readOnly) {
  for (size_t i = 0; i < criteria_.size(); ++i) {
    TQLEdit& edit = *edits_[i];
    const QLString value = values.GetValue(criteria_[i].Key);
    // An empty value keeps the edit's current text, but the read-only state is applied to every
    // edit.
    if (!value.empty()) edit.SetText(value);
    edit.SetReadOnly(readOnly);
    edit.SetEnabled(!readOnly);
  }
}

QLProperty TSelectDialog::Criteria() const {
  QLProperty values;
  for (size_t i = 0; i < criteria_.size(); ++i) {
    QLString value = edits_[i]->Text().Trim();
    // Blank or whitespace-only fields are left out, so the query sees only the keys the operator
    // filled.
    if (!value.empty()) values[criteria_[i].Key] = value;
  }
  return values;
}

void TSelectDialog::Query() {
  try {
    lvList.SetRows(query_(Criteria()));
  } catch (const TException& e) {
    // The list is emptied on failure so rows of an earlier query are not taken for this one's
    // result.
    lvList.Clear();
    notice_(e.Message);
  }
}

void TSelectDialog::Confirm() {
  int row = lvList.ItemIndex();
  // With no row selected the operator is told and the dialog stays open.
  if (row < 0) {
    notice_("请选择一条记录");
    return;
  }
  chosen_ = lvList.Row(row);
  EndModal(IDOK);
}
