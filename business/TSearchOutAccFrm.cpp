/*
 * Implements the account search window: the constructor binds the query panel's controls to
 * criterion keys and wires the buttons and list to the handlers. InitFormData, which runs once
 * after the window is shown, fills the currency and account-type boxes. A query builds the request
 * from the panel's criteria and pulls every ACQRYACT page through ACREASEQZ. It then adds display
 * names to each record and fills the list. Choosing a row stores it in selected_, passes it to
 * OnChoose and then ends the window.
 */
#include "business/TSearchOutAccFrm.h"

#include "business/CodeNames.h"
#include "comm/PagedQuery.h"
#include "comm/TQLCom.h"
#include "contracts/QLComContract.h"
#include "controls/MessagePool.h"
#include "core/TException.h"
#include "session/WindowFactory.h"

namespace {

// Registers a factory under the class name so the window can be built by name; the factory ignores
// the text it is given.
const TWindowClassRegistration kRegistration("TSearchOutAccFrm",
                                             [](const QLString&) { return std::make_unique<TSearchOutAccFrm>(); });

// Result-column keys separated by "; ", in the same order as the seven headings given to
// SetColumns; RunQuery fills the *CNM keys.
constexpr const char* kResultKeys = "BACNBR; CLTNBR; ACTNAM; BNKTYPCNM; CCYNBRCNM; BACTYPCNM; STSCODCNM";

}  // namespace

TSearchOutAccFrm::TSearchOutAccFrm() {
  SetCaption("账号查询帮助");
  Width = 720;
  Height = 480;

  edCLTNBR.DataField = "CLTNBR";
  edCLTNBR.SetTextType(ttCltnbr);
  edACTNAM.DataField = "ACTNAM";
  edACTNAM.TextFormat().MaxLength = 200;
  edBACNBR.DataField = "BACNBR";
  edBACNBR.TextFormat().MaxLength = 35;
  // SysParameter makes TTemplateFrm fill this box from the APBNKTYP system-parameter table on its
  // first tick. cbxBACTYP has none and is filled by LoadAccountTypes.
  cbxBNKTYP.SysParameter = "APBNKTYP";
  cbxBNKTYP.DataField = "BLGBNK";
  cbxBACTYP.DataField = "BACTYP";
  cbxCCYNBR.DataField = "CCYNBR";
  cbxSTSCOD.SysParameter = "AMSTSCOD";
  cbxSTSCOD.DataField = "STSCOD";

  // The query takes the criteria the operator gave.
  criteria_.OmitEmpty = true;
  criteria_.Hidden = THiddenField::Omit;

  pnlQuery.Add(edCLTNBR);
  pnlQuery.Add(edACTNAM);
  pnlQuery.Add(cbxBNKTYP);
  pnlQuery.Add(cbxBACTYP);
  pnlQuery.Add(cbxCCYNBR);
  pnlQuery.Add(edBACNBR);
  pnlQuery.Add(cbxSTSCOD);
  pnlQuery.Add(btnQuery);
  pnlQuery.Add(btnSelect);
  pnlQuery.Add(btnExit);
  Root().Add(pnlQuery);
  Root().Add(lvResult);

  lvResult.Title = "账号查询帮助";
  lvResult.SetColumns(kResultKeys, {"账号", "客户号", "账号名称", "银行类型", "币种", "账户性质", "账户状态"});
  // Select is enabled only while a row is selected, and is disabled again after each successful
  // query.
  btnSelect.SetEnabled(false);

  btnQuery.OnClick = [this](TQLButton&) { btnQueryClick(); };
  btnSelect.OnClick = [this](TQLButton&) { btnSelectClick(); };
  btnExit.OnClick = [this](TQLButton&) { btnExitClick(); };
  lvResult.OnSelectItem = [this](TQLListView&, int row) { lvResultSelectItem(row); };
  lvResult.OnDblClick = [this](TQLListView&) { lvResultDblClick(); };
}

// Runs once, after the window is first shown. The account types must be loaded before any query,
// because RunQuery takes their names from cbxBACTYP.
void TSearchOutAccFrm::InitFormData() {
  FillCurrencyBox(cbxCCYNBR);
  LoadAccountTypes();
}

void TSearchOutAccFrm::LoadAccountTypes() {
  QLProperty request;
  request["STSCOD"] = "A";
  QLPropertyVector types;
  // Gathers every page of active (STSCOD "A") account types; each record gives TYPCOD as the
  // item's key and TYPNAM as its text.
  CommQuerySection("ACQRYATT", "ACACTTYPZ", "ACACTTYPZ", request, types);
  cbxBACTYP.SetItemsFromRecords(types, "TYPCOD", "TYPNAM");
}

QLIniPlus TSearchOutAccFrm::BuildQuery() const {
  QLIniPlus packet;
  QLProperty criteria = criteria_.Build();
  criteria["EXAFLG"] = "1";
  packet.SetRecord("ACQRYACTX", criteria, 0);
  packet.SetValue("SYCOMSRCX", "USECOD", UseCode, 0);
  // BACNBR "-1" in ACREASEQZ asks for the first page; RunQuery replaces this record with the
  // position each reply returns.
  packet.SetValue("ACREASEQZ", "BACNBR", "-1", 0);
  return packet;
}

QLPropertyVector TSearchOutAccFrm::RunQuery() const {
  QLIniPlus request = BuildQuery();
  QLPropertyVector accounts;
  QLProperty previous;
  // Pages through ACREASEQZ instead of CommQueryAll's SYCONTRSY: each reply's ACREASEQZ record
  // becomes record 0 of the next request. The loop stops when a reply has no such record, its
  // BACNBR is empty, or it equals the previous one.
  for (;;) {
    QLIniPlus reply = ModuleQLCom().CommString("ACQRYACT", request, kQLComExchangeMode);
    for (const QLProperty& account : reply.GetSection("ACACTINFY")) accounts.push_back(account);
    QLProperty next;
    if (!reply.GetRecord("ACREASEQZ", 0, next) || next.GetValue("BACNBR").empty()) break;
    // A server that hands back the same place twice would keep us here
    // for ever.
    if (next == previous) break;
    previous = next;
    request.SetRecord("ACREASEQZ", next, 0);
  }

  // Display names: the account types as the server listed them, the rest
  // from the shared tables.
  for (QLProperty& account : accounts) {
    // An account type missing from the box gets an empty name; all types do if LoadAccountTypes
    // has not run yet.
    int type = cbxBACTYP.IndexOfKey(account.GetValue("BACTYP"));
    account["BACTYPCNM"] = type >= 0 ? cbxBACTYP.Item(type).Text : QLString();
    // An empty BLGBNK takes BNKTYP. This must happen before BLGBNK is translated into BNKTYPCNM
    // below.
    if (account.GetValue("BLGBNK").empty()) account["BLGBNK"] = account.GetValue("BNKTYP");
  }
  TranslateCodes(accounts, "CCYNBR", "CCYNBRCNM", QLString(), cnCurrency);
  TranslateCodes(accounts, "BLGBNK", "BNKTYPCNM", "APBNKTYP", cnSysParam);
  TranslateCodes(accounts, "STSCOD", "STSCODCNM", "AMSTSCOD", cnSysParam);
  return accounts;
}

void TSearchOutAccFrm::btnQueryClick() {
  if (!CheckPanel(pnlQuery)) return;
  try {
    // A failing exchange raises before SetRows runs, so the previous rows and the Select button's
    // state stay as they were.
    lvResult.SetRows(RunQuery());
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  btnSelect.SetEnabled(false);
  // FMCOM32's "%d" is replaced by the row count in status panel 1; the busy display uses panel 0.
  StatusBar.SetPanelText(1, GetMessage("FMCOM32", lvResult.Language).Replace("%d", QLString::FromInt(lvResult.RowCount())));
}

void TSearchOutAccFrm::lvResultSelectItem(int row) { btnSelect.SetEnabled(row >= 0); }

// Double-click acts as Select, which does nothing when no row is selected.
void TSearchOutAccFrm::lvResultDblClick() { btnSelectClick(); }

void TSearchOutAccFrm::btnSelectClick() {
  int row = lvResult.ItemIndex();
  if (row < 0) return;
  // The record is kept for Selected() and passed to OnChoose before the window ends, so a caller
  // that does not wait also receives it.
  selected_ = lvResult.Row(row);
  if (OnChoose) OnChoose(selected_);
  if (IsModal())
    SetModalResult(IDOK);
  else
    Close();
}

void TSearchOutAccFrm::btnExitClick() { Close(); }
