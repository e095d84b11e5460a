// Centralised payment: a payment made for a customer of the group
// ("APCENOPR") and its inner-account registration ("APCENUPD"), the head
// office's acceptance of such applications ("APNETQRY" lists them,
// "APNETCFM" passes them into the approval flow, "APNETREJ" refuses them)
// and the capital plans a centralised payment is booked against
// ("PLCUSQRY"). The flow of an application is "APGETFLW" (TxQuery.cpp). docs/centralised-payment.md.
#include <algorithm>
#include <map>

#include "core/CodePage.h"
#include "server/Amount.h"
#include "server/Attachments.h"
#include "server/BusinessFlow.h"
#include "server/BusinessRecords.h"
#include "server/ServerCodes.h"
#include "server/TxRegistry.h"

namespace kvt {
namespace {

constexpr const char* kPayments = "APPAYSAVX";
// The business type of a centralised payment.
constexpr const char* kCentralType = "401";
// A reason of a refusal is at most 30 characters: 60 bytes in GBK.
constexpr size_t kReasonBytes = 60;
// The longest value of any key of an application, in bytes.
constexpr size_t kValueBytes = 512;

std::string Trimmed(const Row& record, std::string_view key) { return QLString(record.GetValue(key)).Trim(); }

bool CodeText(std::string_view s, size_t maxBytes) {
  if (s.size() > maxBytes) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// The first key of `record` whose name is not a packet key or whose value
// is longer than a window could have sent, or holds control characters.
std::string KeyOutOfForm(const Row& record) {
  for (const auto& [key, value] : record) {
    const std::string k(key);
    if (k.empty() || k.size() > 32 ||
        !std::all_of(k.begin(), k.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }))
      return k.substr(0, 32);
    if (!FitsOperatorText(std::string(value), kValueBytes)) return k;
  }
  return std::string();
}

// Only the head office decides on the applications of its group.
void RequireHeadOffice(const TxContext& ctx) {
  if (!ctx.Operator().headOffice) throw TxFailure(codes::kOutsideScope, "只有总部可以受理集中业务申请");
}

// The customer a centralised payment is made for: one the operator acts
// for (his own customer, or for a head office one of its members) and in
// use. Anything else is refused as outside the operator's scope, so that
// a member learns nothing of customers it does not see.
Row CustomerActedFor(TxContext& ctx, const std::string& cltnbr) {
  if (cltnbr.empty()) throw TxFailure(codes::kMissingField, "客户号不能为空", "APPAYSAVX.CLTNBR");
  if (!ctx.Operator().Sees(cltnbr)) throw TxFailure(codes::kOutsideScope, "无权为该客户办理集中支付", cltnbr);
  Rows found = ctx.Store().Select(Table::Customer, Filter().Eq("CLTNBR", cltnbr));
  if (found.empty() || found[0].GetValue("STSCOD") != "A")
    throw TxFailure(codes::kOutsideScope, "无权为该客户办理集中支付", cltnbr);
  return found[0];
}

// The inner account named for the customer: its own, in use, of the
// payment's currency.
void CheckInnerAccount(TxContext& ctx, const std::string& innacc, const std::string& cltnbr, const std::string& ccynbr) {
  if (innacc.empty()) return;
  Filter f = ctx.Scoped();
  f.Eq("ACTNBR", innacc);
  Rows found = ctx.Store().Select(Table::InnerAccount, f);
  if (found.empty() || found[0].GetValue("CLTNBR") != cltnbr)
    throw TxFailure(codes::kAccountUnusable, "内部户不属于该客户", innacc);
  if (found[0].GetValue("STSCOD") != "A" || (!ccynbr.empty() && found[0].GetValue("CCYNBR") != ccynbr))
    throw TxFailure(codes::kAccountUnusable, "内部户不可用", innacc);
}

// The plan item a payment is booked against: an item of an active plan of
// the customer, at its last level and of a valid quality.
void CheckPlanItem(TxContext& ctx, const std::string& plnnbr, const std::string& itmnbr, const std::string& cltnbr) {
  if (plnnbr.empty() && itmnbr.empty()) return;
  Filter plans = ctx.Scoped();
  plans.Eq("PLNNBR", plnnbr).Eq("CLTNBR", cltnbr).Eq("STSCOD", "A");
  Filter items = ctx.Scoped();
  items.Eq("PLNNBR", plnnbr).Eq("ITMNBR", itmnbr);
  Rows item = ctx.Store().Count(Table::Plan, plans) > 0 ? ctx.Store().Select(Table::PlanItem, items) : Rows();
  if (item.empty() || item[0].GetValue("LSTLEV") != "Y" || item[0].GetValue("QUALIT") != "Y")
    throw TxFailure(codes::kBadValue, "资金计划项目不可用", plnnbr + "/" + itmnbr);
}

// "APCENOPR": one centralised payment becomes an application awaiting the
// head office's acceptance; the payer account is the head office's
// choice, made when it passes the application.
void EnterCentralPayment(TxContext& ctx) {
  if (ctx.Request().GetRecordCount(kPayments) != 1)
    throw TxFailure(codes::kMissingField, "请求中应有一条支付记录", kPayments);
  const Row record = ctx.RequestRecord(kPayments);
  Row result;
  result["RECNUM"] = Trimmed(record, "RECNUM").empty() ? std::string("1") : Trimmed(record, "RECNUM");
  if (std::string key = KeyOutOfForm(record); !key.empty())
    throw TxFailure(codes::kBadValue, "字段 " + key + " 超长或含不允许的字符", key);
  const std::string cltnbr = Trimmed(record, "CLTNBR");
  CustomerActedFor(ctx, cltnbr);

  const std::string revacc = Trimmed(record, "REVACC");
  const std::string revnam = Trimmed(record, "REVNAM");
  const std::string ccynbr = Trimmed(record, "CCYNBR");
  if (revacc.empty() || revnam.empty())
    throw TxFailure(codes::kMissingField, revacc.empty() ? "收款账号不能为空" : "收款人名称不能为空");
  if (!CodeText(revacc, 35)) throw TxFailure(codes::kBadValue, "收款账号不合法", "REVACC");
  if (ccynbr.empty() || !CodeText(ccynbr, 3)) throw TxFailure(codes::kBadValue, "币种不合法", "CCYNBR");
  std::optional<int64_t> amount = ParseAmount(Trimmed(record, "TRSAMT"));
  if (!amount || *amount <= 0) throw TxFailure(codes::kAmountInvalid, "金额不合法", "TRSAMT");
  const std::string innacc = Trimmed(record, "INNACC");
  CheckInnerAccount(ctx, innacc, cltnbr, ccynbr);
  CheckPlanItem(ctx, Trimmed(record, "PLNNBR"), Trimmed(record, "ITMNBR"), cltnbr);
  const std::vector<std::string> attachments = AttachmentNumbers(record);
  if (std::string unusable = UnusableAttachment(ctx, attachments); !unusable.empty())
    throw TxFailure(codes::kAttachmentUnusable, "附件 " + unusable + " 不存在或已被使用", unusable);
  // A large amount is stored only once the operator has confirmed the
  // warning (SETNBR "1"), as with every payment.
  std::optional<int64_t> warnAt = ParseAmount(SysParamValue(ctx.Store(), "APPAYWRN", "BIGAMT"));
  if (warnAt && *warnAt > 0 && *amount >= *warnAt && Trimmed(record, "SETNBR") != "1") {
    result["ERRCOD"] = codes::kLargeAmountWarning;
    result["ERRMSG"] = "金额达到大额提醒限额 " + FormatAmount(*warnAt) + "，确认无误请再次提交";
    result["BUSNBR"] = "";
    ctx.AddRows("APPAYSAVZ", Rows{result});
    return;
  }

  NewBusiness b;
  b.cltnbr = cltnbr;
  b.oprtyp = kCentralType;
  b.usecod = ctx.Value("SYCOMSRCX", "USECOD");
  b.ccynbr = ccynbr;
  b.revacc = revacc;
  b.revnam = revnam;
  b.refnbr = Trimmed(record, "REFNBR");
  b.amountCents = *amount;
  b.dupkey = cltnbr + "|" + revacc + "|" + std::to_string(*amount) + "|" + ccynbr;
  if (!ctx.RequestId().empty()) b.reqkey = ctx.Operator().usrnbr + "/" + ctx.RequestId();
  b.fields = record;
  b.fields["CLTNBR"] = cltnbr;
  b.fields["OPRTYP"] = kCentralType;
  b.fields["TRSAMT"] = FormatAmount(*amount);
  b.fields["CCYNBR"] = ccynbr;
  b.fields["REVACC"] = revacc;
  b.fields["REVNAM"] = revnam;
  b.fields["CLTACC"] = "";
  b.fields.erase("SETNBR");
  const std::string busnbr = BusinessFlow(ctx).Create(b, BusinessState::Applied);
  TakeUpAttachments(ctx, attachments, busnbr, cltnbr);
  result["ERRCOD"] = codes::kOk;
  result["ERRMSG"] = "";
  result["BUSNBR"] = busnbr;
  result["REQDAT"] = ctx.AccountingDate();
  ctx.AddRows("APPAYSAVZ", Rows{result});
}

// "APCENUPD": after a payment from an inner account, the inner account is
// registered with its application: the application must be the
// operator's own, still awaiting acceptance, and name that inner account.
// A second registration changes nothing.
void RegisterInnerAccount(TxContext& ctx) {
  const Row record = ctx.RequestRecord(kPayments);
  const std::string busnbr = Trimmed(record, "BUSNBR");
  const std::string innacc = Trimmed(record, "INNACC");
  if (busnbr.empty() || innacc.empty()) throw TxFailure(codes::kMissingField, "业务流水号和内部户不能为空");
  Row b = VisibleBusiness(ctx, busnbr);
  if (b.GetValue("USRNBR") != ctx.Operator().usrnbr || b.GetValue("OPRTYP") != kCentralType)
    throw TxFailure(codes::kNotFound, "业务不存在", busnbr);
  if (b.GetValue("INNACC") != innacc) throw TxFailure(codes::kAccountUnusable, "内部户与业务不符", innacc);
  Row fields = DecodeRecord(b.GetValue("FIELDS"));
  if (fields.GetValue("INNUPD") != "Y") {
    if (b.GetValue("BUSSTA") != StateName(BusinessState::Applied))
      throw TxFailure(codes::kStateConflict, "业务状态已变化", busnbr);
    fields["INNUPD"] = "Y";
    Filter exact;
    exact.Eq("BUSNBR", busnbr).Eq("BUSSTA", std::string(StateName(BusinessState::Applied)));
    if (ctx.Store().Update(Table::Business, exact, Row{{"FIELDS", EncodeRecord(fields)}}) != 1)
      throw TxFailure(codes::kStateConflict, "业务状态已变化", busnbr);
    RecordBusinessEvent(ctx.Store(), busnbr, ctx.Operator().usrnbr, "INNER", std::string(StateName(BusinessState::Applied)),
                        std::string(StateName(BusinessState::Applied)), "内部户登记：" + innacc, ctx.Now());
  }
  ctx.AddRows("APPAYSAVZ", Rows{Row{{"RECNUM", "1"}, {"ERRCOD", codes::kOk}, {"ERRMSG", ""}, {"BUSNBR", busnbr}}});
}

// "APNETQRY": the applications awaiting acceptance that the operator sees
// (a member only its own), by request date or, with date type "2", by
// the date they were decided.
void Applications(TxContext& ctx) {
  constexpr const char* kCriteria = "APNETQRYX";
  Filter f = ctx.Scoped();
  f.EqIf("CLTNBR", ctx.Value(kCriteria, "CLTNBR"));
  std::string oprtyp = ctx.Value(kCriteria, "OPRTYP");
  f.Eq("OPRTYP", oprtyp.empty() ? std::string(kCentralType) : oprtyp);
  f.Eq("BUSSTA", std::string(StateName(BusinessState::Applied)));
  const std::string dateColumn = ctx.Value(kCriteria, "DATTYP") == "2" ? "CHKDAT" : "REQDAT";
  f.AtLeastIf(dateColumn, DateCriterion(ctx, kCriteria, "BEGDAT"));
  f.AtMostIf(dateColumn, DateCriterion(ctx, kCriteria, "ENDDAT"));
  f.orderBy = "busnbr";
  Names names(ctx.Store());
  Rows records;
  for (const Row& b : ctx.Store().Select(Table::Business, f)) {
    Row r = BusinessRecord(b, names);
    Rows customer = ctx.Store().Select(Table::Customer, Filter().Eq("CLTNBR", b.GetValue("CLTNBR")));
    r["CLTNAM"] = customer.empty() ? std::string() : std::string(customer[0].GetValue("CLTNAM"));
    records.push_back(std::move(r));
  }
  // The page of this request, and the attachments of its applications.
  const long long offset = std::max(0LL, QLString(ctx.Value("SYCONTRSY", "CONPOS")).ToIntDef(0));
  const size_t page = static_cast<size_t>(std::max(1, ctx.Config().pageSize));
  std::vector<std::string> numbers;
  for (size_t i = static_cast<size_t>(offset); i < records.size() && i < static_cast<size_t>(offset) + page; ++i)
    numbers.push_back(records[i].GetValue("BUSNBR"));
  ctx.AddPage("APPAYINFZ", records);
  ctx.AddRows("APATHINFY", numbers.empty() ? Rows() : AttachmentInfo(ctx.Store(), numbers));
}

// The keys of an application the head office completes when it passes it.
constexpr const char* kCompletionKeys[] = {"CLTACC", "OPRMOD", "PAYSON", "CTYFLG", "BNKPRM", "BRDNBR", "TRASTY",
                                           "ORNTTN", "GRDFLG", "COPFLG", "TRSCAT", "REVTYP", "RSVFL2", "RSVFL3",
                                           "RCDBRD", "ACTSEQ"};

// One application passed: completed with the payer account and the
// channel, it enters the approval flow of its customer. The state read is
// part of the update's condition: of two decisions at once only one holds.
void PassApplication(TxContext& ctx, const Row& completion) {
  const std::string busnbr = Trimmed(completion, "BUSNBR");
  if (busnbr.empty()) throw TxFailure(codes::kMissingField, "业务流水号不能为空", "APPAYSAVX.BUSNBR");
  if (std::string key = KeyOutOfForm(completion); !key.empty())
    throw TxFailure(codes::kBadValue, "字段 " + key + " 超长或含不允许的字符", key);
  Row b = VisibleBusiness(ctx, busnbr);
  if (b.GetValue("OPRTYP") != kCentralType) throw TxFailure(codes::kNotFound, "集中业务申请不存在", busnbr);
  if (b.GetValue("BUSSTA") != StateName(BusinessState::Applied))
    throw TxFailure(codes::kStateConflict, "申请已处理，不能再次受理", busnbr);
  ctx.RequireRight(b.GetValue("USECOD"));

  const std::string cltacc = Trimmed(completion, "CLTACC");
  if (cltacc.empty()) throw TxFailure(codes::kMissingField, "付款账号不能为空", "APPAYSAVX.CLTACC");
  if (Trimmed(completion, "OPRMOD").empty()) throw TxFailure(codes::kMissingField, "支付渠道不能为空", "APPAYSAVX.OPRMOD");
  Filter accounts = ctx.Scoped();
  accounts.Eq("BACNBR", cltacc).EqIf("ACTSEQ", Trimmed(completion, "ACTSEQ"));
  Rows account = ctx.Store().Select(Table::Account, accounts);
  if (account.empty() || account[0].GetValue("STSCOD") != "A")
    throw TxFailure(codes::kAccountUnusable, "付款账号不存在或不可用", cltacc);
  if (account[0].GetValue("CCYNBR") != b.GetValue("CCYNBR"))
    throw TxFailure(codes::kAccountUnusable, "币种与付款账号不符", cltacc);

  Row fields = DecodeRecord(b.GetValue("FIELDS"));
  for (const char* key : kCompletionKeys)
    if (completion.count(key) > 0) fields[key] = Trimmed(completion, key);
  fields["CLTACC"] = cltacc;
  fields["ACTSEQ"] = account[0].GetValue("ACTSEQ");
  fields["CLACNM"] = account[0].GetValue("ACTNAM");
  const std::optional<int64_t> cents = ParseAmount(std::string(b.GetValue("TRSAMT")));
  const auto [steps, wkfnbr] =
      RequiredApprovals(ctx.Store(), b.GetValue("CLTNBR"), kCentralType, cents ? *cents : 0);
  fields["WKFNBR"] = wkfnbr;
  Row values;
  values["BUSSTA"] = StateName(BusinessState::AwaitingApproval);
  values["CLTACC"] = cltacc;
  values["BNKTYP"] = account[0].GetValue("BLGBNK");
  values["OPRMOD"] = fields.GetValue("OPRMOD");
  values["DUPKEY"] = cltacc + "|" + std::string(b.GetValue("REVACC")) + "|" + std::to_string(cents ? *cents : 0) + "|" +
                     std::string(b.GetValue("CCYNBR"));
  values["WKFNBR"] = wkfnbr;
  values["STPCNT"] = std::to_string(steps);
  values["STPDON"] = "0";
  values["CHKDAT"] = ctx.AccountingDate();
  values["FIELDS"] = EncodeRecord(fields);
  Filter exact;
  exact.Eq("BUSNBR", busnbr).Eq("BUSSTA", std::string(StateName(BusinessState::Applied)));
  if (ctx.Store().Update(Table::Business, exact, values) != 1)
    throw TxFailure(codes::kStateConflict, "申请已处理，不能再次受理", busnbr);
  RecordBusinessEvent(ctx.Store(), busnbr, ctx.Operator().usrnbr, "ACCEPT",
                      std::string(StateName(BusinessState::Applied)),
                      std::string(StateName(BusinessState::AwaitingApproval)), "总部受理通过", ctx.Now());
}

// "APNETCFM": each application named is passed or gets its own failure;
// one that fails leaves nothing of itself and does not stop the others.
void PassApplications(TxContext& ctx) {
  RequireHeadOffice(ctx);
  const QLPropertyVector records = ctx.Request().GetSection(kPayments);
  if (records.empty()) throw TxFailure(codes::kMissingField, "请求中没有申请记录", kPayments);
  Rows results;
  for (size_t i = 0; i < records.size(); ++i) {
    Row r;
    r["RECNUM"] = Trimmed(records[i], "RECNUM").empty() ? std::to_string(i + 1) : Trimmed(records[i], "RECNUM");
    r["BUSNBR"] = Trimmed(records[i], "BUSNBR");
    try {
      ctx.Store().Nested([&] { PassApplication(ctx, records[i]); });
      r["ERRCOD"] = codes::kOk;
      r["ERRMSG"] = "";
    } catch (const TxFailure& f) {
      r["ERRCOD"] = f.Code;
      r["ERRMSG"] = f.Message;
    }
    results.push_back(std::move(r));
  }
  ctx.AddRows("APPAYSAVZ", results);
}

// "APNETREJ": the application is refused with the head office's reason;
// a decided one cannot be refused again.
void RefuseApplication(TxContext& ctx) {
  RequireHeadOffice(ctx);
  const std::string busnbr = ctx.Required("APNETREJX", "BUSNBR");
  const std::string reason = ctx.Required("APNETREJX", "CACRSN");
  if (!FitsOperatorText(reason, kReasonBytes)) throw TxFailure(codes::kBadValue, "否决原因超长或含不允许的字符", "CACRSN");
  Row b = VisibleBusiness(ctx, busnbr);
  if (b.GetValue("OPRTYP") != kCentralType) throw TxFailure(codes::kNotFound, "集中业务申请不存在", busnbr);
  ctx.RequireRight(b.GetValue("USECOD"));
  Row fields = DecodeRecord(b.GetValue("FIELDS"));
  fields["CACRSN"] = reason;
  Row values;
  values["BUSSTA"] = StateName(BusinessState::Refused);
  values["CHKUSR"] = ctx.Operator().usrnbr;
  values["CHKDAT"] = ctx.AccountingDate();
  values["FIELDS"] = EncodeRecord(fields);
  Filter exact;
  exact.Eq("BUSNBR", busnbr).Eq("BUSSTA", std::string(StateName(BusinessState::Applied)));
  if (ctx.Store().Update(Table::Business, exact, values) != 1)
    throw TxFailure(codes::kStateConflict, "申请已处理，不能再次否决", busnbr);
  RecordBusinessEvent(ctx.Store(), busnbr, ctx.Operator().usrnbr, "REFUSE", std::string(StateName(BusinessState::Applied)),
                      std::string(StateName(BusinessState::Refused)), "总部否决：" + reason, ctx.Now());
  ctx.AddRows("APNETREJZ", Rows{Row{{"BUSNBR", busnbr}, {"ERRCOD", codes::kOk}, {"ERRMSG", ""}}});
}

// "PLCUSQRY": the items of the active plans of a customer the operator
// sees, of a plan type and running in the period given, each with its
// plan's number, name and period and the customer's name; and the plan
// types ("PLFUNTYPO").
void CustomerPlans(TxContext& ctx) {
  constexpr const char* s = "PLPLNINQX";
  std::string cltnbr = ctx.Value(s, "CLTNBR");
  if (cltnbr.empty()) cltnbr = ctx.Operator().cltnbr;
  Rows out;
  if (ctx.Operator().Sees(cltnbr)) {
    Rows customer = ctx.Store().Select(Table::Customer, Filter().Eq("CLTNBR", cltnbr));
    const std::string cltnam = customer.empty() ? std::string() : std::string(customer[0].GetValue("CLTNAM"));
    Filter plans = ctx.Scoped();
    plans.Eq("CLTNBR", cltnbr).Eq("STSCOD", "A").EqIf("PLNTYP", ctx.Value(s, "PLNTYP"));
    // A plan runs in the period when it begins before its end and ends after its beginning.
    plans.AtMostIf("BEGDAT", DateCriterion(ctx, s, "ENDDAT"));
    plans.AtLeastIf("ENDDAT", DateCriterion(ctx, s, "BGNDAT"));
    for (const Row& plan : ctx.Store().Select(Table::Plan, plans)) {
      Filter items = ctx.Scoped();
      items.Eq("PLNNBR", plan.GetValue("PLNNBR")).Eq("ITMDIR", "1");
      for (Row& item : ctx.Store().Select(Table::PlanItem, items)) {
        for (const char* key : {"PLNNAM", "PLNTYP", "BEGDAT", "ENDDAT"}) item[key] = plan.GetValue(key);
        item["CLTNAM"] = cltnam;
        out.push_back(std::move(item));
      }
    }
  }
  ctx.AddRows("PLPLNINFY", out);
  Rows types;
  for (const Row& p : ctx.Store().Select(Table::SysParam, Filter().Eq("PAMROT", "APOTHPLN")))
    types.push_back(Row{{"PLNTYP", p.GetValue("PAMSUB")}, {"TYPNAM", p.GetValue("PAMNAM")}});
  ctx.AddRows("PLFUNTYPO", types);
}

}  // namespace

void RegisterCentralTx(TxRegistry& registry) {
  registry.Add("APCENOPR", TxSpec{EnterCentralPayment, true, true, {}, RightCheck::RequestUsage});
  registry.Add("APCENUPD", TxSpec{RegisterInnerAccount, true, true, {}, RightCheck::RequestUsage});
  registry.Add("APNETQRY", TxSpec{Applications});
  registry.Add("APNETCFM", TxSpec{PassApplications, true, true, {}, RightCheck::BusinessUsage});
  registry.Add("APNETREJ", TxSpec{RefuseApplication, true, true, {}, RightCheck::BusinessUsage});
  registry.Add("PLCUSQRY", TxSpec{CustomerPlans});
}

}  // namespace kvt
