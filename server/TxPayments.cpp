// Payment entry ("APPAYSAV", one record or a batch), its duplicate check
// ("APCKRPAY") and the print stamp of a business voucher ("APFRNPRT").
#include <chrono>
#include <map>
#include <thread>

#include "core/CodePage.h"
#include "server/Amount.h"
#include "server/Attachments.h"
#include "server/BankLink.h"
#include "server/BusinessFlow.h"
#include "server/ServerCodes.h"
#include "server/TxRegistry.h"

namespace kvt {
namespace {

constexpr const char* kPayments = "APPAYSAVX";

// What a kept key may hold: at most `maxBytes` (in GBK, as the windows
// count) and, with `code` set, only letters, digits and '-'.
struct KeyForm {
  std::string_view key;
  size_t maxBytes;
  bool code;
};

constexpr KeyForm kPaymentForms[] = {
    {"CLTACC", 35, true}, {"REVACC", 35, true}, {"ACTSEQ", 8, true},  {"CCYNBR", 3, true},
    {"OPRTYP", 4, true},  {"IPUTYP", 4, true},  {"SETNBR", 4, true},  {"RECNUM", 10, true},
    {"REVNAM", 200, false}, {"REFNBR", 60, false}, {"TRSUSE", 200, false},
};
// Every other key of a record is kept too: its name must look like a packet
// key and its value stay within this.
constexpr size_t kOtherValueBytes = 512;
constexpr size_t kKeyNameBytes = 32;

bool CodeText(std::string_view s) {
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

bool KeyName(std::string_view s) {
  if (s.empty() || s.size() > kKeyNameBytes) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

bool WithinBytes(std::string_view utf8, size_t maxBytes) {
  if (utf8.size() <= maxBytes) return true;  // a GBK form is never longer than the UTF-8 one
  std::string gbk;
  return ConvertCodePage(utf8, CodePage::Utf8, CodePage::Gbk, gbk) && gbk.size() <= maxBytes;
}

// The first key of a payment record whose name or value is out of form,
// or the empty text. The whole record is kept with the business, so
// nothing of it may be longer or other than a window could have sent.
std::string KeyOutOfForm(const Row& record) {
  for (const auto& [key, value] : record) {
    const std::string_view k(key), v(value);
    if (!KeyName(k)) return std::string(k.substr(0, kKeyNameBytes));
    for (char c : v)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::string(k);
    const KeyForm* form = nullptr;
    for (const KeyForm& f : kPaymentForms)
      if (f.key == k) form = &f;
    // Codes are kept trimmed, as the checks read them.
    const std::string text = form && form->code ? std::string(QLString(v).Trim()) : std::string(v);
    if (form && form->code && !CodeText(text)) return std::string(k);
    if (!WithinBytes(text, form ? form->maxBytes : kOtherValueBytes)) return std::string(k);
  }
  return std::string();
}

struct Checked {
  std::string code, message;  // empty code: the record may be stored
  NewBusiness business;
};

// Reads and checks one payment record. `accounts` caches the payer
// accounts already looked up in this request.
Checked CheckPayment(TxContext& ctx, const Row& record, std::map<std::string, Rows>& accounts) {
  Checked c;
  if (std::string key = KeyOutOfForm(record); !key.empty()) {
    c.code = codes::kBadValue;
    c.message = "字段 " + key + " 超长或含不允许的字符";
    return c;
  }
  auto value = [&](std::string_view key) { return QLString(record.GetValue(key)).Trim(); };
  const std::string cltacc = value("CLTACC");
  const std::string revacc = value("REVACC");
  if (cltacc.empty() || revacc.empty()) {
    c.code = codes::kMissingField;
    c.message = cltacc.empty() ? "付款账号不能为空" : "收款账号不能为空";
    return c;
  }
  std::optional<int64_t> amount = ParseAmount(value("TRSAMT"));
  if (!amount || *amount <= 0) {
    c.code = codes::kAmountInvalid;
    c.message = "金额不合法";
    return c;
  }
  auto found = accounts.find(cltacc);
  if (found == accounts.end()) {
    Filter f = ctx.Scoped();
    f.Eq("BACNBR", cltacc);
    found = accounts.emplace(cltacc, ctx.Store().Select(Table::Account, f)).first;
  }
  const std::string actseq = value("ACTSEQ");
  const Row* account = nullptr;
  for (const Row& a : found->second)
    if (actseq.empty() || a.GetValue("ACTSEQ") == actseq) {
      account = &a;
      break;
    }
  if (!account || account->GetValue("STSCOD") != "A") {
    c.code = codes::kAccountUnusable;
    c.message = "付款账号不存在或不可用";
    return c;
  }
  const std::string ccynbr = value("CCYNBR").empty() ? std::string(account->GetValue("CCYNBR")) : value("CCYNBR");
  if (ccynbr != account->GetValue("CCYNBR")) {
    c.code = codes::kAccountUnusable;
    c.message = "币种与付款账号不符";
    return c;
  }

  NewBusiness& b = c.business;
  b.cltnbr = account->GetValue("CLTNBR");
  b.oprtyp = value("OPRTYP").empty() ? std::string("202") : value("OPRTYP");
  b.usecod = ctx.Value("SYCOMSRCX", "USECOD");
  b.ccynbr = ccynbr;
  b.cltacc = cltacc;
  b.revacc = revacc;
  b.revnam = value("REVNAM");
  b.refnbr = value("REFNBR");
  b.bnktyp = account->GetValue("BLGBNK");
  b.amountCents = *amount;
  b.dupkey = cltacc + "|" + revacc + "|" + std::to_string(*amount) + "|" + ccynbr;
  // The stored record is what approval, query, cancel and re-send read
  // back, so it carries every key that came plus the values the server
  // settled: the payer's sequence, currency and customer, the operation,
  // the amount in the currency form and the data source (entered in a
  // window unless the record says otherwise). BUSNBR, REQDAT and REQTIM
  // are the new business's own (BusinessFlow::Create), never those of a
  // business the record was copied from.
  b.fields = record;
  b.fields["CLTACC"] = cltacc;
  b.fields["REVACC"] = revacc;
  b.fields["ACTSEQ"] = account->GetValue("ACTSEQ");
  b.fields["CCYNBR"] = ccynbr;
  b.fields["TRSAMT"] = FormatAmount(*amount);
  b.fields["CLTNBR"] = b.cltnbr;
  b.fields["OPRTYP"] = b.oprtyp;
  if (value("IPUTYP").empty()) b.fields["IPUTYP"] = "0";
  return c;
}

std::string RecordNumber(const Row& record, size_t index) {
  std::string n = QLString(record.GetValue("RECNUM")).Trim();
  return n.empty() ? std::to_string(index + 1) : n;
}

void RequirePayments(TxContext& ctx) {
  if (ctx.Request().GetRecordCount(kPayments) <= 0)
    throw TxFailure(codes::kMissingField, "请求中没有支付记录", kPayments);
}

// "APCKRPAY": for each record, whether a business of the same content exists.
void DuplicateCheck(TxContext& ctx) {
  RequirePayments(ctx);
  std::map<std::string, Rows> accounts;
  Rows results, existing;
  const QLPropertyVector records = ctx.Request().GetSection(kPayments);
  for (size_t i = 0; i < records.size(); ++i) {
    Checked c = CheckPayment(ctx, records[i], accounts);
    Row r;
    r["RECNUM"] = RecordNumber(records[i], i);
    r["ERRCOD"] = codes::kOk;
    r["REPEAT"] = "FALSE";
    if (c.code.empty()) {
      Rows dup = StandingDuplicates(ctx, c.business.dupkey, ctx.AccountingDate());
      if (!dup.empty()) {
        r["REPEAT"] = "TRUE";
        for (const Row& d : dup) {
          Row e = Project(d, {"BUSNBR", "REQDAT", "REQTIM", "TRSAMT", "REVACC", "REVNAM"});
          e["RECNUM"] = r.GetValue("RECNUM");
          existing.push_back(e);
        }
      }
    }
    results.push_back(r);
  }
  ctx.AddRows("APCKRPAYZ", results);
  ctx.AddRows("APPAYINFZ", existing);
}

// "APPAYSAV": every record becomes a business awaiting approval, or gets
// its own failure; the stored ones are committed together with the reply.
void SavePayments(TxContext& ctx) {
  RequirePayments(ctx);
  const SessionInfo& op = ctx.Operator();
  std::optional<int64_t> warnAt = ParseAmount(SysParamValue(ctx.Store(), "APPAYWRN", "BIGAMT"));
  std::map<std::string, Rows> accounts;
  BusinessFlow flow(ctx);
  Rows results;
  const QLPropertyVector records = ctx.Request().GetSection(kPayments);
  const int delay = ctx.Config().debugRowDelayMicros;
  for (size_t i = 0; i < records.size(); ++i) {
    Checked c = CheckPayment(ctx, records[i], accounts);
    Row r;
    r["RECNUM"] = RecordNumber(records[i], i);
    if (c.code.empty() && warnAt && *warnAt > 0 && c.business.amountCents >= *warnAt &&
        QLString(records[i].GetValue("SETNBR")).Trim() != "1") {
      c.code = codes::kLargeAmountWarning;
      c.message = "金额达到大额提醒限额 " + FormatAmount(*warnAt) + "，确认无误请再次提交";
    }
    if (!c.code.empty()) {
      r["ERRCOD"] = c.code;
      r["ERRMSG"] = c.message;
      r["BUSNBR"] = "";
      results.push_back(r);
      continue;
    }
    const std::vector<std::string> attachments = AttachmentNumbers(records[i]);
    if (std::string unusable = UnusableAttachment(ctx, attachments); !unusable.empty()) {
      r["ERRCOD"] = codes::kAttachmentUnusable;
      r["ERRMSG"] = "附件 " + unusable + " 不存在或已被使用";
      r["BUSNBR"] = "";
      results.push_back(r);
      continue;
    }
    if (!ctx.RequestId().empty()) c.business.reqkey = op.usrnbr + "/" + ctx.RequestId();
    r["ERRCOD"] = codes::kOk;
    r["ERRMSG"] = "";
    r["BUSNBR"] = flow.Create(c.business, BusinessState::AwaitingApproval);
    TakeUpAttachments(ctx, attachments, r.GetValue("BUSNBR"), c.business.cltnbr);
    r["REQDAT"] = ctx.AccountingDate();
    results.push_back(r);
    if (delay > 0) std::this_thread::sleep_for(std::chrono::microseconds(delay));
  }
  ctx.AddRows("APPAYSAVZ", results);
}

// "APFRNPRT": counts a print of a business voucher of one ticket type.
void PrintStamp(TxContext& ctx) {
  const QLPropertyVector records = ctx.Request().GetSection("APFRNPRTI");
  if (records.empty()) throw TxFailure(codes::kMissingField, "请求中没有业务流水号", "APFRNPRTI.BUSNBR");
  Rows results;
  for (const QLProperty& record : records) {
    const std::string busnbr = QLString(record.GetValue("BUSNBR")).Trim();
    const std::string tkttyp = QLString(record.GetValue("TKTTYP")).Trim();
    if (busnbr.empty()) throw TxFailure(codes::kMissingField, "业务流水号不能为空", "APFRNPRTI.BUSNBR");
    if (tkttyp.size() > 8 || !CodeText(tkttyp)) throw TxFailure(codes::kBadValue, "票据类型不合法", "APFRNPRTI.TKTTYP");
    Filter f = ctx.Scoped();
    f.Eq("BUSNBR", busnbr);
    Rows business = ctx.Store().Select(Table::Business, f);
    if (business.empty()) throw TxFailure(codes::kNotFound, "业务不存在", busnbr);
    // Printing a voucher is part of the business: it needs the right the
    // business was entered under.
    ctx.RequireRight(business[0].GetValue("USECOD"));
    Filter key;
    key.Eq("BUSNBR", busnbr).Eq("TKTTYP", tkttyp);
    Rows existing = ctx.Store().Select(Table::PrintLog, key);
    long long count = existing.empty() ? 1 : QLString(existing[0].GetValue("PRTCNT")).ToIntDef(0) + 1;
    Row values;
    values["PRTCNT"] = std::to_string(count);
    values["PRTDAT"] = ctx.LocalDate();
    values["PRTTIM"] = ctx.LocalTime();
    values["USRNBR"] = ctx.Operator().usrnbr;
    if (existing.empty()) {
      values["BUSNBR"] = busnbr;
      values["TKTTYP"] = tkttyp;
      ctx.Store().Insert(Table::PrintLog, values);
    } else {
      ctx.Store().Update(Table::PrintLog, key, values);
    }
    // An approved business that does not go over the direct link waited
    // for this voucher: it is carried to the bank by hand now.
    if (business[0].GetValue("BUSSTA") == StateName(BusinessState::Approved) &&
        !GoesOverDirectLink(ctx.Store(), business[0]))
      BusinessFlow(ctx).Move(busnbr, BusinessState::SentToBank, "凭证已打印，手工送银行");
    results.push_back(Row{{"BUSNBR", busnbr}, {"TKTTYP", tkttyp}, {"PRTCNT", std::to_string(count)}});
  }
  ctx.AddRows("APFRNPRTZ", results);
}

}  // namespace

void RegisterPaymentTx(TxRegistry& registry) {
  registry.Add("APCKRPAY", TxSpec{DuplicateCheck});
  registry.Add("APPAYSAV", TxSpec{SavePayments, true, true, {}, RightCheck::RequestUsage});
  registry.Add("APFRNPRT", TxSpec{PrintStamp, true, true, {}, RightCheck::BusinessUsage});
}

}  // namespace kvt
