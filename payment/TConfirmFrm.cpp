/*
 * Builds the modal confirmation list for a batch. The constructor lays out the list with check
 * boxes and connects the select-all box and the two buttons. SetRecords writes one row per record,
 * holding the payer account, the amount with its currency sign, the payee, the usage and a repeat
 * mark, and highlights the marked rows. The caller calls SetRecords before ShowModal and reads
 * CheckedRows after IDOK. OK does not close the window while no row is checked.
 */
#include "payment/TConfirmFrm.h"

#include "business/SysParamSource.h"
#include "format/AmountFormat.h"
#include "session/WindowFactory.h"

namespace {

// Registers a factory under the name "TConfirmFrm" that creates this window; the lambda ignores
// its string argument.
const TWindowClassRegistration kRegistration("TConfirmFrm",
                                             [](const QLString&) { return std::make_unique<TConfirmFrm>(); });

// Column key of the repeat mark; a non-empty cell is what Repeated reads as a repeated row.
constexpr const char* kRepeatKey = "C_REPEAT";

}  // namespace

TConfirmFrm::TConfirmFrm() {
  SetCaption("经办结果确认");
  Width = 760;
  Height = 480;
  Root().Add(lblNote);
  Root().Add(lvConfirm);
  Root().Add(cbSelectAll);
  Root().Add(btnOK);
  Root().Add(btnCancel);

  lvConfirm.Title = "经办结果确认";
  lvConfirm.SetCheckBoxes(true);
  lvConfirm.SetColumns(QLString("CLTACC; C_TRSAMT; REVNAM; REVBNK; REVACC; TRSUSE; ") + kRepeatKey,
                       {"付款账号", "付款金额", "收款方户名", "收款方开户行", "收款方账号", "用途", "重复"});
  cbSelectAll.SetChecked(true);
  cbSelectAll.OnClick = [this](TQLCheckBox& box) { lvConfirm.CheckAll(box.Checked()); };
  btnOK.OnClick = [this](TQLButton&) { btnOKClick(); };
  btnCancel.OnClick = [this](TQLButton&) { btnCancelClick(); };
}

void TConfirmFrm::SetRecords(const QLPropertyVector& records, const std::vector<bool>& repeated) {
  QLPropertyVector rows;
  rows.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    QLProperty row;
    for (const char* key : {"CLTACC", "REVNAM", "REVBNK", "REVACC", "TRSUSE"}) row[key] = records[i].GetValue(key);
    // The amount as the operator reads it: currency sign and separators.
    const QLString amount = records[i].GetValue("TRSAMT");
    const QLString shown = CurrencyToStrF(StrFToCurrency(amount));
    // If formatting yields an empty text, the raw amount is shown after the currency sign instead.
    row["C_TRSAMT"] = ModuleSysParamSource().CurrencySign(records[i].GetValue("CCYNBR")) + (shown.empty() ? amount : shown);
    // A `repeated` vector shorter than `records` leaves the rows past its end unmarked.
    const bool twice = i < repeated.size() && repeated[i];
    row[kRepeatKey] = twice ? "重复" : "";
    rows.push_back(std::move(row));
  }
  lvConfirm.SetRows(rows, true);
  // The highlight is taken from the mark just stored, so the highlight and Repeated agree.
  for (int i = 0; i < lvConfirm.RowCount(); ++i) lvConfirm.SetHighlighted(i, Repeated(i));
}

bool TConfirmFrm::Repeated(int row) const { return !lvConfirm.Row(row).GetValue(kRepeatKey).empty(); }

void TConfirmFrm::btnOKClick() {
  // With no row checked the dialog stays open and shows a notice.
  if (lvConfirm.CheckedCount() == 0) {
    ShowInfoText("NC2PB30");
    return;
  }
  SetModalResult(IDOK);
}

void TConfirmFrm::btnCancelClick() { SetModalResult(IDCANCEL); }
