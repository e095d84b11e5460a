/*
 * Edits a TPrintConfig held in config_. InitFormData loads it from path_, or from the default path
 * when none was set. Each change goes through config_ before ShowList redraws the list from its
 * records. Choosing a voucher type refills the layout box from the print library's subreports of
 * that type's section, and selecting a row copies its codes back into the four boxes. Only OK
 * writes config_ back to path_.
 */
#include "print/TPrintCfgFrm.h"

#include "business/CodeNames.h"
#include "business/SysParamSource.h"
#include "comm/ResourceText.h"
#include "core/TException.h"
#include "fileio/FileDialog.h"
#include "print/PrintRules.h"
#include "session/PrintWrapper.h"
#include "session/Session.h"
#include "session/WindowFactory.h"

namespace {

// Registers a factory under the class name so the window can be created by name; the string
// argument is ignored.
const TWindowClassRegistration kRegistration("TPrintCfgFrm",
                                             [](const QLString&) { return std::make_unique<TPrintCfgFrm>(); });

QLString Field(const QLProperty& record, const char* key) { return record.GetValue(key).Trim(); }

}  // namespace

TPrintCfgFrm::TPrintCfgFrm() {
  SetCaption("套打格式设置");
  Width = 640;
  Height = 480;
  lvPrintCfg.Title = "套打格式设置";
  // The list shows the C_ name fields, which EditedRecord writes beside each code.
  lvPrintCfg.SetColumns("C_WARTYP; C_BNKTYP; C_CCYNBR; C_PRNTYP", {"凭证类型", "银行", "币种", "打印格式"});
  cbxType.SysParameter = "APWARTYP";
  cbxType.SetCanBeEmpty(false);
  // Bank and currency may stay unselected, so a record can carry an empty bank or currency code.
  cbxBank.SysParameter = "APBNKTYP";
  cbxPrintTyp.SetCanBeEmpty(false);
  Root().Add(lvPrintCfg);
  for (TQLControl* c : std::initializer_list<TQLControl*>{&cbxType, &cbxBank, &cbxCcy, &cbxPrintTyp}) pnlEdit.Add(*c);
  Root().Add(pnlEdit);
  for (TQLControl* c : std::initializer_list<TQLControl*>{&btnAdd, &btnModify, &btnDelete, &btnExport, &btnImport,
                                                           &btnPrint, &btnOK, &btnCancel, &btnExit})
    pnlButtons.Add(*c);
  Root().Add(pnlButtons);

  cbxType.OnChange = [this](TQLComboBox&) { cbxTypeChange(); };
  lvPrintCfg.OnSelectItem = [this](TQLListView&, int row) { lvPrintCfgSelectItem(row); };
  btnAdd.OnClick = [this](TQLButton&) { btnAddClick(); };
  btnModify.OnClick = [this](TQLButton&) { btnModifyClick(); };
  btnDelete.OnClick = [this](TQLButton&) { btnDeleteClick(); };
  btnExport.OnClick = [this](TQLButton&) { btnExportClick(); };
  btnImport.OnClick = [this](TQLButton&) { btnImportClick(); };
  btnPrint.OnClick = [this](TQLButton&) { btnPrintClick(); };
  btnOK.OnClick = [this](TQLButton&) { btnOKClick(); };
  btnCancel.OnClick = [this](TQLButton&) { Close(); };
  btnExit.OnClick = [this](TQLButton&) { Close(); };
}

void TPrintCfgFrm::InitFormData() {
  FillCurrencyBox(cbxCcy);
  if (path_.empty()) path_ = TPrintConfig::DefaultPath();
  try {
    // A load failure is only reported; ShowList still runs with whatever config_ then holds.
    config_.Load(path_);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
  ShowList();
}

void TPrintCfgFrm::ShowList() {
  lvPrintCfg.SetRows(config_.Records());
  const bool any = lvPrintCfg.RowCount() > 0;
  btnModify.SetEnabled(any);
  btnDelete.SetEnabled(any);
}

void TPrintCfgFrm::cbxTypeChange() {
  // Cleared first, so a type with no section leaves no layouts of an earlier type behind.
  cbxPrintTyp.Clear();
  const QLString section = VoucherSectionOf(cbxType.Key());
  if (section.empty()) return;
  try {
    cbxPrintTyp.SetItemsFromRecords(ModulePrint().GetAllSubReps(section), "SECTION", "DESCRIPT");
    // The first layout is preselected, so the box is never left unselected while it has items.
    if (cbxPrintTyp.Count() > 0) cbxPrintTyp.SetItemIndex(0);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TPrintCfgFrm::lvPrintCfgSelectItem(int row) {
  if (row < 0 || row >= lvPrintCfg.RowCount()) return;
  const QLProperty record = lvPrintCfg.Row(row);
  // Order matters: the type is selected and the layout box rebuilt before PRNTYP is selected,
  // since cbxTypeChange clears that box.
  cbxType.SelectKey(Field(record, "WARTYP"));
  cbxTypeChange();
  // A code the box does not hold leaves the box with no selection rather than a stale one.
  if (!cbxBank.SelectKey(Field(record, "BNKTYP"))) cbxBank.SetItemIndex(-1);
  if (!cbxCcy.SelectKey(Field(record, "CCYNBR"))) cbxCcy.SetItemIndex(-1);
  cbxPrintTyp.SelectKey(Field(record, "PRNTYP"));
}

QLProperty TPrintCfgFrm::EditedRecord() const {
  QLProperty r;
  r["WARTYP"] = cbxType.Key();
  r["C_WARTYP"] = cbxType.Value();
  // With no selection, both the code and its name are written empty.
  r["BNKTYP"] = cbxBank.ItemIndex() >= 0 ? cbxBank.Key() : QLString();
  r["C_BNKTYP"] = cbxBank.ItemIndex() >= 0 ? cbxBank.Value() : QLString();
  r["CCYNBR"] = cbxCcy.ItemIndex() >= 0 ? cbxCcy.Key() : QLString();
  r["C_CCYNBR"] = cbxCcy.ItemIndex() >= 0 ? cbxCcy.Value() : QLString();
  r["PRNTYP"] = cbxPrintTyp.Key();
  r["C_PRNTYP"] = cbxPrintTyp.Value();
  return r;
}

bool TPrintCfgFrm::PutEdited(int index) {
  // The edit panel's checks run before the record is built; a refused Put leaves the list as it
  // was.
  if (!CheckPanel(pnlEdit)) return false;
  try {
    config_.Put(EditedRecord(), index);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return false;
  }
  ShowList();
  return true;
}

void TPrintCfgFrm::btnAddClick() { PutEdited(-1); }

void TPrintCfgFrm::btnModifyClick() {
  const int row = lvPrintCfg.ItemIndex();
  if (row >= 0) PutEdited(row);
}

void TPrintCfgFrm::btnDeleteClick() {
  const int row = lvPrintCfg.ItemIndex();
  if (row < 0) return;
  // Removes the row only after the operator answers yes.
  if (WindowSystem().MessageBox(MessageWords("APPTP03"), Caption(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  config_.Remove(row);
  ShowList();
}

void TPrintCfgFrm::btnExportClick() {
  QLString fileName;
  if (!OpenFileDlg(Handle(), true, kIniFilter, fileName)) return;
  try {
    config_.Export(fileName);
    ShowInfoText("APPUB18");
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TPrintCfgFrm::btnImportClick() {
  QLString fileName;
  if (!OpenFileDlg(Handle(), false, kIniFilter, fileName)) return;
  try {
    config_.Import(fileName);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  ShowList();
}

void TPrintCfgFrm::btnPrintClick() {
  if (!CheckPanel(pnlEdit)) return;
  try {
    // The sample uses the session's accounting date as the print date, with the layout and section
    // chosen in the boxes rather than a saved record.
    const QLProperty sample =
        SamplePrintRecord(GetSessionValue("LoginInfo.AccDate"), cbxPrintTyp.Key(), ModuleSysParamSource());
    ModulePrint().NestingPrint(sample, VoucherSectionOf(cbxType.Key()));
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TPrintCfgFrm::btnOKClick() {
  try {
    // A failed save keeps the window open; the modal result is set only after a successful save.
    config_.Save(path_);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  SetModalResult(IDOK);
}
