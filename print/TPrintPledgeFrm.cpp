// Bank voucher printing: the controls, the query of the payments awaiting
// their voucher, the print of one voucher and the actions on the list.
#include "print/TPrintPledgeFrm.h"

#include "business/AccountServices.h"
#include "business/CodeNames.h"
#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "comm/ResourceText.h"
#include "comm/TQLCom.h"
#include "contracts/QLComContract.h"
#include "core/TException.h"
#include "fileio/FileDialog.h"
#include "fileio/TFileManage.h"
#include "format/DateFormat.h"
#include "payment/BusinessPages.h"
#include "print/PrintConfig.h"
#include "print/PrintRules.h"
#include "print/TPrintCfgFrm.h"
#include "session/ModuleGlobals.h"
#include "session/PrintWrapper.h"
#include "session/Session.h"
#include "session/WindowFactory.h"

namespace {

// Registers the factory by class name; the string argument is ignored.
const TWindowClassRegistration kRegistration("TPrintPledgeFrm",
                                             [](const QLString&) { return std::make_unique<TPrintPledgeFrm>(); });

// Sixteen keys in the same order as ColumnCaptions; C_CCYNBR and OPRMODCNM are name fields filled
// by Query's code translation.
constexpr const char* kColumnKeys =
    "BUSNBR; CLTACC; CLACNM; C_CCYNBR; TRSAMT; REVACC; REVNAM; REVBNK; TRSUSE; REFNBR; OPRMODCNM; USRNAM; REQDAT; "
    "ERPCM1; ERPCM2; ERPCM3";
constexpr const char* kSaveFilter =
    "Text files (*.txt)|*.txt|Excel 97-2003 files (*.xls)|*.xls|Excel files (*.xlsx)|*.xlsx";
// State code of payments still waiting for their voucher. It is the default status criterion and,
// besides an empty state, the only state in which a print can be cancelled.
constexpr const char* kAwaiting = "PP";

QLStringVector ColumnCaptions() {
  return {"业务流水号", "付款账号", "账户名称",   "币种",     "金额",     "对方账号", "对方户名",  "对方开户行",
          "用途",       "业务参考号", "支付渠道", "经办人",   "交易日期", "ERP备注一", "ERP备注二", "ERP备注三"};
}

QLString Field(const QLProperty& record, const char* key) { return record.GetValue(key).Trim(); }

}  // namespace

TPrintPledgeFrm::TPrintPledgeFrm() {
  SetCaption("银行票据打印");
  Width = 1000;
  Height = 680;
  SetUpControls();
  Arrange();

  btnRefresh.OnClick = [this](TQLButton&) { btnRefreshClick(); };
  btnCltHelp.OnClick = [this](TQLButton&) { btnCltHelpClick(); };
  btnPrint.OnClick = [this](TQLButton&) { btnPrintClick(); };
  btnPrintList.OnClick = [this](TQLButton&) { btnPrintListClick(); };
  btnCanclePrint.OnClick = [this](TQLButton&) { btnCanclePrintClick(); };
  btnSaveAs.OnClick = [this](TQLButton&) { btnSaveAsClick(); };
  btnPrnCfg.OnClick = [this](TQLButton&) { btnPrnCfgClick(); };
  btnPop.OnClick = [this](TQLButton&) { btnPopClick(); };
  btnQuit.OnClick = [this](TQLButton&) { btnQuitClick(); };
  // Each menu item adjusts one fixed section, named as in the voucher-type table of PrintRules.
  miCheck.OnClick = [this](TQLButton&) { AdjustSection("AP_CHECKBILL"); };
  miTT.OnClick = [this](TQLButton&) { AdjustSection("AP_TTBILL"); };
  miDD.OnClick = [this](TQLButton&) { AdjustSection("AP_DDBILL"); };
  miIncome.OnClick = [this](TQLButton&) { AdjustSection("AP_INCOMEBILL"); };
  miIncomeBig.OnClick = [this](TQLButton&) { AdjustSection("AP_INCOMEBIG"); };
  miDJPZ.OnClick = [this](TQLButton&) { AdjustSection("AP_DJPZ"); };
  lvResult.OnSelectItem = [this](TQLListView&, int row) { lvResultSelectItem(row); };
}

void TPrintPledgeFrm::SetUpControls() {
  // DataField names the key under which criteria_ puts each control's value in the query record.
  edCLTNBR.DataField = "CLTNBR";
  edCLTNBR.SetTextType(ttCltnbr);
  cbxBNKTYP.DataField = "BNKCOD";
  cbxBNKTYP.SysParameter = "APBNKTYP";
  edTrdAmt.DataField = "TRSAMT";
  edTrdAmt.TextFormat().IntLength = 13;
  edTrdAmt.TextFormat().DecLength = 2;
  cbxOPTSTU.DataField = "OPTSTU";
  cbxOPTSTU.SysParameter = "APOPTST5";
  int n = 1;
  for (TQLEdit* remark : {&edErpCm1, &edErpCm2, &edErpCm3}) {
    remark->DataField = "ERPCM" + QLString::FromInt(n++);
    remark->TextFormat().MaxLength = 256;
  }
  // Empty criteria are left out of the query record, and so are hidden fields.
  criteria_.OmitEmpty = true;
  criteria_.Hidden = THiddenField::Omit;

  lvResult.Title = "银行票据打印";
  lvResult.SetColumns(kColumnKeys, ColumnCaptions());
  lvResult.SetSummary("TRSAMT", "C_CCYNBR");

  edBankMoneyNo.TextFormat().MaxLength = 15;
  edBankMoneyNo.SetTextType(ttAccountNo);
  // The voucher number and manual changes serve the print only.
  edBankMoneyNo.SetVisible(false);
  ckbModify.SetVisible(false);
  // Print, cancel, the large-cheque box, save and list print start disabled; Query and
  // SelectionChanged enable them when there are rows or a suitable selection.
  btnPrint.SetEnabled(false);
  btnCanclePrint.SetEnabled(false);
  ckbBig.SetEnabled(false);
  btnSaveAs.SetEnabled(false);
  btnPrintList.SetEnabled(false);
  miCheck.SetHint("支票套打格式调整");
  miTT.SetHint("电汇套打格式调整");
  miDD.SetHint("汇票套打格式调整");
  pmPrnCfg.SetVisible(false);
}

void TPrintPledgeFrm::Arrange() {
  using TControls = std::initializer_list<TQLControl*>;
  for (TQLControl* c : TControls{&edCLTNBR, &btnCltHelp, &lblCLTNAM, &cbxBNKTYP, &edTrdAmt, &cbxOPTSTU, &edErpCm1,
                                 &edErpCm2, &edErpCm3, &btnRefresh})
    gbQuery.Add(*c);
  Root().Add(gbQuery);
  Root().Add(lvResult);
  for (TQLControl* c : TControls{&ckbBig, &edBankMoneyNo, &ckbModify, &btnPrint, &btnPrintList, &btnCanclePrint,
                                 &btnSaveAs, &btnPrnCfg, &btnPop, &btnQuit})
    pnlButtons.Add(*c);
  Root().Add(pnlButtons);
  for (TQLControl* c : TControls{&miCheck, &miTT, &miDD, &miIncome, &miIncomeBig, &miDJPZ}) pmPrnCfg.Add(*c);
  Root().Add(pmPrnCfg);
}

void TPrintPledgeFrm::InitFormData() {
  // Prefers the awaiting state; if the box lacks it, the first item is taken.
  if (!cbxOPTSTU.SelectKey(kAwaiting) && cbxOPTSTU.Count() > 0) cbxOPTSTU.SetItemIndex(0);
  // The remarks are named as the customer names them.
  TSysParamSource& names = ModuleSysParamSource();
  int n = 1;
  for (TQLEdit* remark : {&edErpCm1, &edErpCm2, &edErpCm3}) {
    const QLString key = "ERPCM" + QLString::FromInt(n++);
    // A name found in group "APSHWNAM" under ERPCM1 to ERPCM3 renames both the edit's caption and
    // its list column; an empty name keeps the defaults.
    const QLString name = names.SysParamValue("APSHWNAM", key).Trim();
    if (name.empty()) continue;
    remark->SetCaption(name + ":");
    const int column = lvResult.ColumnIndex(key);
    if (column >= 0) lvResult.SetColumnCaption(column, name);
  }
  // The list is filled once when the window opens.
  Query();
}

QLIniPlus TPrintPledgeFrm::QueryPacket() const {
  QLProperty record = criteria_.Build();
  // Without a bank type the query applies none.
  if (record.GetValue("BNKCOD").Trim().empty()) record["BNKCOD"] = "***";
  // An empty status box still queries the awaiting payments.
  record["OPTSTU"] = cbxOPTSTU.Key().Trim().empty() ? QLString(kAwaiting) : cbxOPTSTU.Key().Trim();
  QLIniPlus packet;
  // The criteria go as record 0 of section "APPRTQRYX".
  packet.SetRecord("APPRTQRYX", record, 0);
  return packet;
}

void TPrintPledgeFrm::btnRefreshClick() {
  if (!CheckPanel(gbQuery)) return;
  Query();
}

bool TPrintPledgeFrm::Query() {
  // The status text is cleared on both the failure and the success path.
  StatusBar.SetPanelText(1, MessageWords("APSTM09"));
  TBusinessList list;
  try {
    // On failure the list keeps its rows, since they are replaced only after the query returns.
    list = QueryBusinessList("APPRTQRY", QueryPacket());
  } catch (const TException& e) {
    StatusBar.SetPanelText(1, QLString());
    ShowErrorText(e.Message);
    return false;
  }
  StatusBar.SetPanelText(1, QLString());
  QLPropertyVector& rows = list.Records;
  // Each call adds a name field beside a code, for example PAYTYPCNM for PAYTYP from group
  // "APPAYTYP". PAYBTM is looked up in the same group as PAYSON. Currency names come from the
  // currency table.
  TranslateCodes(rows, "PAYTYP", "PAYTYPCNM", "APPAYTYP", cnSysParam);
  TranslateCodes(rows, "OPRTYP", "OPRTYPCNM", "APOPRTY3", cnSysParam);
  TranslateCodes(rows, "PAYSON", "PAYSONCNM", "APPAYSON", cnSysParam);
  TranslateCodes(rows, "PAYBTM", "PAYBTMCNM", "APPAYSON", cnSysParam);
  TranslateCodes(rows, "BNKTYP", "BNKTYPCNM", "APBNKTYP", cnSysParam);
  TranslateCodes(rows, "OPRMOD", "OPRMODCNM", "APOPRMOD", cnSysParam);
  TranslateCodes(rows, "CCYNBR", "C_CCYNBR", "SYCYNO", cnCurrency);
  lvResult.SetRows(rows);
  btnSaveAs.SetEnabled(lvResult.RowCount() > 0);
  btnPrintList.SetEnabled(lvResult.RowCount() > 0);
  // Recomputed because the button states of the old selection are stale once the rows change.
  SelectionChanged();
  return true;
}

const QLProperty* TPrintPledgeFrm::Selected() const { return lvResult.FocusedRow(); }

void TPrintPledgeFrm::lvResultSelectItem(int) { SelectionChanged(); }

void TPrintPledgeFrm::SelectionChanged() {
  const QLProperty* row = Selected();
  const QLString paytyp = row ? Field(*row, "PAYTYP") : QLString();
  const QLString state = row ? Field(*row, "PRTSTU") : QLString();
  // Print needs a payment type with a voucher and a state other than "CL"; for example, PAYTYP "1"
  // or a cancelled print leaves it disabled.
  btnPrint.SetEnabled(row != nullptr && HasVoucher(paytyp) && state != "CL");
  // Cancel is offered only while the print state is empty or awaiting.
  btnCanclePrint.SetEnabled(row != nullptr && (state.empty() || state == kAwaiting));
  const bool cheque = row != nullptr && paytyp == "2";
  ckbBig.SetEnabled(cheque);
  // A move from one cheque to another keeps the flag; any other selection clears it.
  if (!cheque) ckbBig.SetChecked(false);
  // The voucher number is reset on every selection change, so a number typed for one payment never
  // prints on another.
  edBankMoneyNo.SetText(QLString());
}

void TPrintPledgeFrm::btnCltHelpClick() { ClientHelp("AP14", edCLTNBR, lblCLTNAM); }

void TPrintPledgeFrm::VoucherOf(const QLProperty& business, QLString& number, QLString& kind) {
  QLProperty request;
  request["ACTNBR"] = Field(business, "CLTACC");
  request["TRSTYP"] = Field(business, "PAYTYP");
  QLProperty reply;
  // First asks which voucher kind (CADTYP) the payer account uses for this payment type.
  CommQueryRecord("PSBUSREQ", "PSBUSREQX", "PSBUSREQZ", request, reply);
  kind = Field(reply, "CADTYP");
  number = edBankMoneyNo.Text().Trim();
  // A typed number wins. With no voucher kind there is no stock to ask, so the number stays as
  // typed, possibly empty.
  if (!number.empty() || kind.empty()) return;
  QLProperty stockRequest;
  stockRequest["CADTYP"] = kind;
  QLProperty stock;
  CommQueryRecord("APSTKQRY", "PSSTKQRYX", "PSSTKQRYZ", stockRequest, stock);
  // The next number comes from the stock of that kind, as STANUM.
  number = Field(stock, "STANUM");
}

void TPrintPledgeFrm::btnPrintClick() {
  const QLProperty* selected = Selected();
  if (selected == nullptr) return;
  const QLProperty business = *selected;
  QLProperty data;
  QLString section, number, kind;
  try {
    // Everything the print needs is settled before the print is recorded,
    // so that no payment is recorded as printed for a voucher that cannot be.
    const QLString wartyp =
        VoucherTypeOf(Field(business, "PAYTYP"), ckbBig.Checked(), Field(business, "PAYTYPCNM"));
    section = VoucherSectionOf(wartyp);
    TPrintConfig config;
    config.Load(TPrintConfig::DefaultPath());
    // The layout is chosen by voucher type, the business's bank type and its currency. The
    // configuration is reread from its default file on every print, so saved changes apply to the
    // next print.
    const QLString layout = config.LayoutFor(wartyp, Field(business, "BNKTYP"), Field(business, "CCYNBR"));
    // Called inside the first try, so an exception from it stops the print before anything is
    // recorded.
    ModulePrint();
    QLProperty accountRequest;
    accountRequest["BACNBR"] = Field(business, "CLTACC");
    QLProperty account;
    // Reads the payer account record, whose bank, city and province codes PrintDataRecord needs.
    CommQueryRecord("ACBNKQYR", "ACBNKQYRX", "ACBNKQYRZ", accountRequest, account);
    data = PrintDataRecord(business, account, GetSessionValue("LoginInfo.AccDate"), layout, ModuleSysParamSource());
    VoucherOf(business, number, kind);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  try {
    QLIniPlus record;
    record.SetValue("APPRTFUNX", "BUSNBR", Field(business, "BUSNBR"));
    record.SetValue("APPRTFUNX", "PAYNBR", number);
    record.SetValue("APPRTFUNX", "CADTYP", kind);
    const QLIniPlus reply = ModuleQLCom().CommString("APPRTFUN", record, kQLComExchangeMode);
    const QLString code = reply.GetValue("APPRTFUNZ", "ERRCOD");
    // "0000000" is success. Any other code is reported with the server's message and nothing is
    // printed; an empty code is shown as "SVREQ03".
    if (code != "0000000") {
      ShowErrorText("%SERVER%\r\n" + (code.empty() ? QLString("SVREQ03") : code) + "\r\n" +
                    reply.GetValue("APPRTFUNZ", "ERRMSG") + "\r\n");
      return;
    }
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  // The print is recorded: the payment has left the awaiting list whatever
  // the printer does; a voucher that did not come out is printed again from
  // the printed ones.
  try {
    const TQLPrint& printer = ModulePrint();
    printer.NestingPrint(data, section);
    StatusBar.SetPanelText(1, printer.GetPrinterStatus().GetValue("LASTFILE"));
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
  // Runs even when the printer failed, so the recorded payment leaves the list.
  Query();
}

void TPrintPledgeFrm::btnCanclePrintClick() {
  const QLProperty* selected = Selected();
  if (selected == nullptr) return;
  QLIniPlus request;
  request.SetValue("APPCGSTUX", "BUSNBR", Field(*selected, "BUSNBR"));
  // Sets the payment's state to "CL", which SelectionChanged treats as not printable.
  request.SetValue("APPCGSTUX", "OPTSTU", "CL");
  try {
    const QLIniPlus reply = ModuleQLCom().CommString("APCHGSTU", request, kQLComExchangeMode);
    // On failure only the server's message is shown, without its code.
    if (reply.GetValue("APPCGSTUZ", "ERRCOD") != "0000000") {
      ShowErrorText(reply.GetValue("APPCGSTUZ", "ERRMSG"));
      return;
    }
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  Query();
}

void TPrintPledgeFrm::btnSaveAsClick() {
  if (lvResult.RowCount() == 0) return;
  QLString fileName;
  if (!OpenFileDlg(Handle(), true, kSaveFilter, fileName)) return;
  try {
    // Without a file manager the save is refused with "BLFMG01".
    if (Globals().FileManage == nullptr) throw TException("BLFMG01");
    // Saves all rows shown in the list.
    Globals().FileManage->SaveFile(fileName, "AP_PAYLIST", lvResult.Rows());
    ShowInfoText("APPUB18");
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TPrintPledgeFrm::btnPrintListClick() {
  if (lvResult.RowCount() > 0) lvResult.RunAction(TListAction::PrintAll);
}

void TPrintPledgeFrm::btnPrnCfgClick() {
  // Modal, so it returns before any further print; btnPrintClick reloads the configuration file
  // each time.
  TPrintCfgFrm config;
  config.ShowModal();
}

void TPrintPledgeFrm::btnPopClick() { pmPrnCfg.SetVisible(!pmPrnCfg.Visible()); }

void TPrintPledgeFrm::AdjustSection(const QLString& section) {
  // The menu closes before the adjustment starts, whether or not the adjustment succeeds.
  pmPrnCfg.SetVisible(false);
  try {
    ModulePrint().AdjustNestingPos(section);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}
