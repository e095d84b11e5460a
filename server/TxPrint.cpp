// Bank vouchers of businesses carried to the bank by hand: the businesses
// awaiting their voucher ("APPRTQRY"), the record of a print ("APPRTFUN"),
// cancelling the print ("APCHGSTU"), the voucher kind of an account
// ("PSBUSREQ") and the next voucher in stock ("APSTKQRY").
#include <algorithm>

#include "server/BankLink.h"
#include "server/BusinessFlow.h"
#include "server/BusinessRecords.h"
#include "server/ServerCodes.h"
#include "server/TxRegistry.h"

namespace kvt {
namespace {

using S = BusinessState;

// Print states of a business's voucher (group "APOPTST5").
constexpr const char* kAwaiting = "PP";
constexpr const char* kPrinted = "PR";
constexpr const char* kCancelled = "CL";
// A voucher number is at most 15 characters.
constexpr size_t kVoucherNumberBytes = 15;

bool VoucherNumberOk(const std::string& v) {
  return v.size() <= kVoucherNumberBytes &&
         std::all_of(v.begin(), v.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
}

// The number after `number` when it is all digits, of the same width;
// empty when there is none.
std::string IncrementDigits(std::string number) {
  if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::string();
  for (size_t i = number.size(); i-- > 0;) {
    if (number[i] != '9') {
      ++number[i];
      return number;
    }
    number[i] = '0';
  }
  return std::string();
}

// The print record of a business, empty when it was never printed or cancelled.
Row PrintStateOf(StoreTransaction& store, const std::string& busnbr) {
  Rows rows = store.Select(Table::VoucherPrint, Filter().Eq("BUSNBR", busnbr));
  return rows.empty() ? Row() : rows[0];
}

// An approved business that waits for a voucher: not over the direct link.
bool WaitsForVoucher(StoreTransaction& store, const Row& business) {
  return business.GetValue("BUSSTA") == StateName(S::Approved) && !GoesOverDirectLink(store, business);
}

// "APPRTQRY": the businesses of the visible customers in a print state
// ("PP" awaiting their voucher, the default; "PR" printed; "CL" printing
// cancelled), narrowed by customer, bank type ("***": any), exact amount and
// the ERP remarks.
void AwaitingPrint(TxContext& ctx) {
  constexpr const char* kSection = "APPRTQRYX";
  std::string optstu = ctx.Value(kSection, "OPTSTU");
  if (optstu.empty()) optstu = kAwaiting;
  if (optstu != kAwaiting && optstu != kPrinted && optstu != kCancelled)
    throw TxFailure(codes::kBadValue, "打印状态不合法", std::string(kSection) + ".OPTSTU");
  Filter f = ctx.Scoped();
  f.EqIf("CLTNBR", ctx.Value(kSection, "CLTNBR"));
  if (std::string bank = ctx.Value(kSection, "BNKCOD"); bank != "***") f.EqIf("BNKTYP", bank);
  for (const char* key : {"ERPCM1", "ERPCM2", "ERPCM3"}) f.ContainsIf(key, ctx.Value(kSection, key));
  if (auto exact = AmountCriterion(ctx, kSection, "TRSAMT")) {
    f.amountAtLeast.emplace_back("TRSAMT", *exact);
    f.amountAtMost.emplace_back("TRSAMT", *exact);
  }
  if (optstu != kPrinted) f.Eq("BUSSTA", std::string(StateName(S::Approved)));
  f.orderBy = "busnbr";

  Names names(ctx.Store());
  Rows records;
  std::vector<std::string> numbers;
  for (const Row& b : ctx.Store().Select(Table::Business, f)) {
    const std::string busnbr = b.GetValue("BUSNBR");
    const Row print = PrintStateOf(ctx.Store(), busnbr);
    const std::string state = print.GetValue("PRTSTU");
    if (optstu == kAwaiting && (!WaitsForVoucher(ctx.Store(), b) || !state.empty())) continue;
    if (optstu != kAwaiting && state != optstu) continue;
    Row r = BusinessRecord(b, names);
    r["BNKCOD"] = b.GetValue("BNKTYP");
    r["BNKTYP"] = b.GetValue("BNKTYP");
    r["PRTSTU"] = state.empty() ? std::string(kAwaiting) : state;
    r["PAYNBR"] = print.GetValue("PAYNBR");
    r["PRTCNT"] = print.GetValue("PRTCNT").empty() ? std::string("0") : std::string(print.GetValue("PRTCNT"));
    for (const char* key : {"PAYTYP", "OPRMOD", "TRSUSE", "REVBNK", "ERPCM1", "ERPCM2", "ERPCM3", "CLACNM"})
      if (r.GetValue(key).empty()) r[key] = "";
    records.push_back(std::move(r));
    numbers.push_back(busnbr);
  }
  AddBusinessPage(ctx, records, numbers, false, std::to_string(records.size()));
}

// Takes the voucher `paynbr` of kind `cadtyp` out of the customer's stock
// when it is the next one there.
void TakeFromStock(TxContext& ctx, const std::string& cltnbr, const std::string& cadtyp, const std::string& paynbr) {
  if (cadtyp.empty() || paynbr.empty()) return;
  Filter f;
  f.Eq("CADTYP", cadtyp).Eq("CLTNBR", cltnbr).Eq("STANUM", paynbr);
  Rows stock = ctx.Store().Select(Table::VoucherStock, f);
  if (stock.empty()) return;
  const std::string next = IncrementDigits(paynbr);
  const std::string end = stock[0].GetValue("ENDNUM");
  Row values;
  values["STANUM"] = next.empty() || (!end.empty() && next.size() == end.size() && next > end) ? "" : next;
  ctx.Store().Update(Table::VoucherStock, f, values);
}

// "APPRTFUN": records the print of a business's voucher. The first print of
// an approved business that waits for its voucher carries it to the bank by
// hand, so it leaves the awaiting list; every later print is recorded as a
// reprint and changes nothing else. A voucher number is used for one
// business only.
void RecordPrint(TxContext& ctx) {
  constexpr const char* kSection = "APPRTFUNX";
  const std::string busnbr = ctx.Required(kSection, "BUSNBR");
  const std::string paynbr = ctx.Value(kSection, "PAYNBR");
  const std::string cadtyp = ctx.Value(kSection, "CADTYP");
  if (!VoucherNumberOk(paynbr)) throw TxFailure(codes::kBadValue, "凭证号码不合法", std::string(kSection) + ".PAYNBR");
  if (cadtyp.size() > 10 || !VoucherNumberOk(cadtyp))
    throw TxFailure(codes::kBadValue, "凭证种类不合法", std::string(kSection) + ".CADTYP");
  const Row b = VisibleBusiness(ctx, busnbr);
  ctx.RequireRight(b.GetValue("USECOD"));
  const Row print = PrintStateOf(ctx.Store(), busnbr);
  const bool reprint = print.GetValue("PRTSTU") == kPrinted;
  if (!reprint && !WaitsForVoucher(ctx.Store(), b))
    throw TxFailure(codes::kStateConflict, "该业务不需要打印银行凭证", busnbr);
  if (!paynbr.empty()) {
    Filter used;
    used.Eq("PAYNBR", paynbr).Eq("CADTYP", cadtyp).notEqual.emplace_back("BUSNBR", busnbr);
    if (ctx.Store().Count(Table::VoucherPrintLog, used) > 0)
      throw TxFailure(codes::kStateConflict, "凭证号码已被其他业务使用", paynbr);
  }

  const long long count = QLString(print.GetValue("PRTCNT")).ToIntDef(0) + 1;
  Row log;
  log["BUSNBR"] = busnbr;
  log["PRTSEQ"] = std::to_string(count);
  log["PAYNBR"] = paynbr;
  log["CADTYP"] = cadtyp;
  log["RPTFLG"] = reprint ? "Y" : "N";
  log["PRTDAT"] = ctx.LocalDate();
  log["PRTTIM"] = ctx.LocalTime();
  log["USRNBR"] = ctx.Operator().usrnbr;
  ctx.Store().Insert(Table::VoucherPrintLog, log);

  Row values;
  values["PRTSTU"] = kPrinted;
  values["PAYNBR"] = paynbr.empty() ? std::string(print.GetValue("PAYNBR")) : paynbr;
  values["CADTYP"] = cadtyp.empty() ? std::string(print.GetValue("CADTYP")) : cadtyp;
  values["PRTCNT"] = std::to_string(count);
  values["PRTDAT"] = log.GetValue("PRTDAT");
  values["PRTTIM"] = log.GetValue("PRTTIM");
  values["USRNBR"] = log.GetValue("USRNBR");
  if (print.empty()) {
    values["BUSNBR"] = busnbr;
    values["CLTNBR"] = b.GetValue("CLTNBR");
    ctx.Store().Insert(Table::VoucherPrint, values);
  } else {
    ctx.Store().Update(Table::VoucherPrint, Filter().Eq("BUSNBR", busnbr), values);
  }
  if (!reprint) {
    TakeFromStock(ctx, b.GetValue("CLTNBR"), cadtyp, paynbr);
    BusinessFlow(ctx).Move(busnbr, S::SentToBank, "凭证已打印，手工送银行");
  }
  Row r;
  r["ERRCOD"] = codes::kOk;
  r["ERRMSG"] = "";
  r["BUSNBR"] = busnbr;
  r["PAYNBR"] = values.GetValue("PAYNBR");
  r["PRTCNT"] = values.GetValue("PRTCNT");
  r["RPTFLG"] = log.GetValue("RPTFLG");
  ctx.AddRows("APPRTFUNZ", {r});
}

// "APCHGSTU": takes an approved business that waits for its voucher off the
// awaiting list ("CL"). A voucher already printed cannot be cancelled; the
// refusal is the reply's ERRCOD and ERRMSG, as the window expects.
void CancelPrint(TxContext& ctx) {
  constexpr const char* kSection = "APPCGSTUX";
  const std::string busnbr = ctx.Required(kSection, "BUSNBR");
  const std::string optstu = ctx.Required(kSection, "OPTSTU");
  if (optstu != kCancelled) throw TxFailure(codes::kBadValue, "状态不合法", std::string(kSection) + ".OPTSTU");
  const Row b = VisibleBusiness(ctx, busnbr);
  ctx.RequireRight(b.GetValue("USECOD"));
  const Row print = PrintStateOf(ctx.Store(), busnbr);
  Row r;
  r["BUSNBR"] = busnbr;
  if (!print.GetValue("PRTSTU").empty() || !WaitsForVoucher(ctx.Store(), b)) {
    r["ERRCOD"] = codes::kStateConflict;
    r["ERRMSG"] = print.GetValue("PRTSTU") == kPrinted ? "凭证已打印，不能取消打印" : "该业务不在待打印状态";
    ctx.AddRows("APPCGSTUZ", {r});
    return;
  }
  Row values;
  values["BUSNBR"] = busnbr;
  values["CLTNBR"] = b.GetValue("CLTNBR");
  values["PRTSTU"] = kCancelled;
  values["PRTCNT"] = "0";
  values["PRTDAT"] = ctx.LocalDate();
  values["PRTTIM"] = ctx.LocalTime();
  values["USRNBR"] = ctx.Operator().usrnbr;
  ctx.Store().Insert(Table::VoucherPrint, values);
  RecordBusinessEvent(ctx.Store(), busnbr, ctx.Operator().usrnbr, "NOPRINT", StateName(S::Approved),
                      StateName(S::Approved), "取消打印", ctx.Now());
  r["ERRCOD"] = codes::kOk;
  r["ERRMSG"] = "";
  ctx.AddRows("APPCGSTUZ", {r});
}

// "PSBUSREQ": the voucher kind of a visible account for a pay type; empty
// when the customer keeps no such vouchers.
void VoucherKind(TxContext& ctx) {
  constexpr const char* kSection = "PSBUSREQX";
  const std::string account = ctx.Required(kSection, "ACTNBR");
  Filter f = ctx.Scoped();
  f.Eq("BACNBR", account).EqIf("TRSTYP", ctx.Value(kSection, "TRSTYP"));
  Rows stock = ctx.Store().Select(Table::VoucherStock, f);
  Row r;
  r["ACTNBR"] = account;
  r["CADTYP"] = stock.empty() ? std::string() : std::string(stock[0].GetValue("CADTYP"));
  ctx.AddRows("PSBUSREQZ", {r});
}

// "APSTKQRY": the next voucher in stock of a kind the operator's customers
// hold; empty when the stock is used up or unknown.
void VoucherStock(TxContext& ctx) {
  constexpr const char* kSection = "PSSTKQRYX";
  const std::string cadtyp = ctx.Required(kSection, "CADTYP");
  Filter f = ctx.Scoped();
  f.Eq("CADTYP", cadtyp);
  Rows stock = ctx.Store().Select(Table::VoucherStock, f);
  Row r;
  r["CADTYP"] = cadtyp;
  r["STANUM"] = stock.empty() ? std::string() : std::string(stock[0].GetValue("STANUM"));
  r["ENDNUM"] = stock.empty() ? std::string() : std::string(stock[0].GetValue("ENDNUM"));
  ctx.AddRows("PSSTKQRYZ", {r});
}

}  // namespace

void RegisterPrintTx(TxRegistry& registry) {
  registry.Add("APPRTQRY", TxSpec{AwaitingPrint});
  registry.Add("APPRTFUN", TxSpec{RecordPrint, true, true, {}, RightCheck::BusinessUsage});
  registry.Add("APCHGSTU", TxSpec{CancelPrint, true, true, {}, RightCheck::BusinessUsage});
  registry.Add("PSBUSREQ", TxSpec{VoucherKind});
  registry.Add("APSTKQRY", TxSpec{VoucherStock});
}

}  // namespace kvt
