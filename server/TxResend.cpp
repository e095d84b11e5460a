// Re-send of payments the bank failed over the direct link: the list of
// failed payments ("APPAYQRY"), the request to send one again ("APRSDOPR")
// or to close it for good ("APCHGST1"), the requests waiting for a decision
// ("APRSDQRY") and the decision ("APRSDCHK"). docs/resend.md.
//
// A re-send never pays twice: only a business the bank reported as failed
// (state failed, direct-link status "4") may be asked for, and the approved
// request hands it to the bank in the same conditional update that leaves
// the failed state. The approver is never the operator who asked, and a
// request is decided once.
#include <algorithm>

#include "server/Amount.h"
#include "server/BankLink.h"
#include "server/BusinessFlow.h"
#include "server/BusinessRecords.h"
#include "server/ServerCodes.h"
#include "server/TxRegistry.h"

namespace kvt {
namespace {

constexpr const char* kContinuation = "APCONTRSY";
// A reason or an opinion is at most 30 characters: 60 bytes in GBK.
constexpr size_t kReasonBytes = 60;
// The approval window asks without pages; it gets at most this many.
constexpr int kPendingLimit = 5000;

// RSDSTA, the re-send request of a business.
namespace rsd {
constexpr const char* kAsked = "P";
constexpr const char* kApproved = "A";
constexpr const char* kRefused = "R";
constexpr const char* kClosed = "C";
}  // namespace rsd

// Linked payments (with and without centralisation), whose failure may lie
// on the sub-account's leg as well.
bool IsLinkedType(const std::string& oprtyp) { return oprtyp == "215" || oprtyp == "225"; }

// Why a business may not be asked for a re-send or closed; empty when it may.
std::string Refusal(const Row& b) {
  const std::string state = b.GetValue("BUSSTA");
  if (state != StateName(BusinessState::Failed))
    return state == StateName(BusinessState::SentToBank) ? "业务已发送银行，结果未知，不能重发"
                                                          : "业务不是银行返回失败的业务，不能重发";
  if (b.GetValue("STACOD") != dcstatus::kFailed) return "银行未确认支付失败，结果未知，不能重发";
  const std::string request = b.GetValue("RSDSTA");
  if (request == rsd::kAsked) return "业务已申请重发，待审批";
  if (request == rsd::kClosed) return "业务已撤销，不能重发";
  return std::string();
}

// The conditions both lists share: period, bank, amounts, account, client.
void CommonCriteria(const TxContext& ctx, const char* section, Filter& f, const std::string& dateColumn) {
  f.AtLeastIf(dateColumn, DateCriterion(ctx, section, "BEGDAT"));
  f.AtMostIf(dateColumn, DateCriterion(ctx, section, "ENDDAT"));
  if (std::string bank = ctx.Value(section, "BNKCOD"); bank != "***") f.EqIf("BNKTYP", bank);
  f.EqIf("CLTACC", ctx.Value(section, "CLTACC"));
  f.EqIf("CLTNBR", ctx.Value(section, "CLTNBR"));
  f.EqIf("BUSNBR", ctx.Value(section, "BUSNBR"));
  f.EqIf("REFNBR", ctx.Value(section, "REFNBR"));
  if (auto exact = AmountCriterion(ctx, section, "TRSAMT")) {
    f.amountAtLeast.emplace_back("TRSAMT", *exact);
    f.amountAtMost.emplace_back("TRSAMT", *exact);
  }
  if (auto min = AmountCriterion(ctx, section, "MINAMT")) f.amountAtLeast.emplace_back("TRSAMT", *min);
  if (auto max = AmountCriterion(ctx, section, "MAXAMT")) f.amountAtMost.emplace_back("TRSAMT", *max);
}

Rows Records(TxContext& ctx, const Rows& businesses) {
  Names names(ctx.Store());
  Rows records;
  for (const Row& b : businesses) {
    Row r = BusinessRecord(b, names);
    r["SNDCNT"] = std::to_string(AttemptOf(b));
    r["CACRSN"] = b.GetValue("RSDRSN");
    r["RSDUSR"] = b.GetValue("RSDUSR");
    if (!b.GetValue("RSDUSR").empty()) r["RSDNAM"] = names.Operator(b.GetValue("RSDUSR"));
    r["RSDDAT"] = b.GetValue("RSDDAT");
    records.push_back(std::move(r));
  }
  return records;
}

// "APPAYQRY": OPTSTU "BF" lists the failed direct-link payments that may
// still be re-sent or closed; "LD" the linked payments (types 215 and 225)
// whose sub-account leg failed. The demo bank settles a linked payment as
// one payment, so "LD" lists none there; it answers an empty list rather
// than the "BF" rows again, which the window would show twice.
void FailedQuery(TxContext& ctx) {
  constexpr const char* kCriteria = "APPAYQRYX";
  const std::string optstu = ctx.Required(kCriteria, "OPTSTU");
  const std::string oprtyp = ctx.Value(kCriteria, "OPRTYP");
  if (optstu != "BF" && optstu != "LD")
    throw TxFailure(codes::kBadValue, "查询类型应为 BF 或 LD", std::string(kCriteria) + ".OPTSTU");
  if (optstu == "LD" && !IsLinkedType(oprtyp))
    throw TxFailure(codes::kBadValue, "LD 只查询联动支付业务(215、225)", std::string(kCriteria) + ".OPRTYP");
  Filter f = ctx.Scoped();
  f.Eq("BUSSTA", std::string(StateName(BusinessState::Failed))).Eq("STACOD", dcstatus::kFailed);
  f.notEqual.emplace_back("RSDSTA", rsd::kAsked);
  f.notEqual.emplace_back("RSDSTA", rsd::kClosed);
  f.EqIf("OPRTYP", oprtyp);
  // Date type 2 is the day it was handed to the bank; anything else the request date.
  CommonCriteria(ctx, kCriteria, f, ctx.Value(kCriteria, "DATTYP") == "2" ? "PAYDAT" : "REQDAT");
  if (optstu == "LD") f.oneOf.emplace_back("BUSNBR", std::vector<std::string>());

  std::string total = ctx.Value(kContinuation, "CONTOT");
  if (total.empty()) total = std::to_string(ctx.Store().Count(Table::Business, f));
  if (std::string after = ctx.Value(kContinuation, "CONPOS"); !after.empty()) f.greater.emplace_back("BUSNBR", after);
  const int page = std::max(1, ctx.Config().pageSize);
  f.orderBy = "busnbr";
  f.limit = page + 1;
  Rows rows = ctx.Store().Select(Table::Business, f);
  const bool more = static_cast<int>(rows.size()) > page;
  if (more) rows.pop_back();
  std::vector<std::string> numbers;
  for (const Row& b : rows) numbers.push_back(b.GetValue("BUSNBR"));
  AddBusinessPage(ctx, Records(ctx, rows), numbers, more, total);
}

// The visible business of a request record, with the operator's right to
// act on it checked.
Row ActedOn(TxContext& ctx, const std::string& busnbr) {
  if (busnbr.empty()) throw TxFailure(codes::kMissingField, "业务流水号不能为空", "BUSNBR");
  Row b = VisibleBusiness(ctx, busnbr);
  ctx.RequireRight(b.GetValue("USECOD"));
  return b;
}

Row Result(const std::string& busnbr) {
  Row r;
  r["BUSNBR"] = busnbr;
  r["ERRCOD"] = codes::kOk;
  r["ERRMSG"] = "";
  return r;
}

// Runs `act` for each record of `section`; one record that fails does not
// stop the others (its writes are undone), and each gets its result.
template <typename Act>
void PerRecord(TxContext& ctx, const char* section, const char* replySection, Act act) {
  const QLPropertyVector records = ctx.Request().GetSection(section);
  if (records.empty()) throw TxFailure(codes::kMissingField, "请求中没有业务", std::string(section) + ".BUSNBR");
  Rows results;
  for (const QLProperty& record : records) {
    const std::string busnbr = QLString(record.GetValue("BUSNBR")).Trim();
    Row r = Result(busnbr);
    try {
      ctx.Store().Nested([&] { act(record, busnbr, r); });
    } catch (const TxFailure& f) {
      r["ERRCOD"] = f.Code;
      r["ERRMSG"] = f.Message;
    }
    results.push_back(std::move(r));
  }
  ctx.AddRows(replySection, results);
}

std::string ReasonOf(const QLProperty& record, const char* what) {
  const std::string reason = QLString(record.GetValue("CACRSN")).Trim();
  if (!FitsOperatorText(reason, kReasonBytes))
    throw TxFailure(codes::kBadValue, std::string(what) + "超长或含不允许的字符", "CACRSN");
  return reason;
}

// Marks the request of a business whose request state was `from`; the
// state read is part of the condition, so that of two requests at once
// only one finds the business as it read it.
void SetRequest(TxContext& ctx, const Row& b, const Row& values) {
  Filter exact;
  exact.Eq("BUSNBR", b.GetValue("BUSNBR")).Eq("BUSSTA", b.GetValue("BUSSTA")).Eq("RSDSTA", b.GetValue("RSDSTA"));
  if (ctx.Store().Update(Table::Business, exact, values) != 1)
    throw TxFailure(codes::kStateConflict, "业务状态已变化，请刷新后重试", b.GetValue("BUSNBR"));
}

// "APRSDOPR": asks for each failed business to be sent again.
void AskResend(TxContext& ctx) {
  PerRecord(ctx, "APRSDOPRX", "APRSDOPRZ", [&](const QLProperty& record, const std::string& busnbr, Row& r) {
    const std::string reason = ReasonOf(record, "重发原因");
    const Row b = ActedOn(ctx, busnbr);
    if (std::string why = Refusal(b); !why.empty()) throw TxFailure(codes::kStateConflict, why, busnbr);
    Row values;
    values["RSDSTA"] = rsd::kAsked;
    values["RSDUSR"] = ctx.Operator().usrnbr;
    values["RSDRSN"] = reason;
    values["RSDDAT"] = ctx.AccountingDate();
    values["RSDTIM"] = ctx.LocalTime();
    SetRequest(ctx, b, values);
    RecordBusinessEvent(ctx.Store(), busnbr, ctx.Operator().usrnbr, "RESEND", b.GetValue("BUSSTA"),
                        b.GetValue("BUSSTA"), reason.empty() ? std::string("申请重发") : "申请重发：" + reason,
                        ctx.Now());
    r["RSDSTA"] = rsd::kAsked;
  });
}

// "APCHGST1" with OPTSTU "AF": closes each failed business for good. It
// stays a failed payment in the query; it is no longer offered for a re-send.
void CloseFailed(TxContext& ctx) {
  PerRecord(ctx, "APPCGSTUX", "APPCGSTUZ", [&](const QLProperty& record, const std::string& busnbr, Row& r) {
    if (QLString(record.GetValue("OPTSTU")).Trim() != "AF")
      throw TxFailure(codes::kBadValue, "状态变更类型应为 AF", "OPTSTU");
    const Row b = ActedOn(ctx, busnbr);
    if (std::string why = Refusal(b); !why.empty()) throw TxFailure(codes::kStateConflict, why, busnbr);
    Row values;
    values["RSDSTA"] = rsd::kClosed;
    values["RSDUSR"] = ctx.Operator().usrnbr;
    values["RSDDAT"] = ctx.AccountingDate();
    values["RSDTIM"] = ctx.LocalTime();
    SetRequest(ctx, b, values);
    RecordBusinessEvent(ctx.Store(), busnbr, ctx.Operator().usrnbr, "CLOSE", b.GetValue("BUSSTA"),
                        b.GetValue("BUSSTA"), "支付失败业务撤销，不再重发", ctx.Now());
    r["OPTSTU"] = "AF";
  });
}

// Requests waiting for this operator's decision: asked, visible to him, of
// a usage code he approves, asked by someone else. An operator who does
// not approve waits for nothing.
Filter PendingFor(const TxContext& ctx) {
  const SessionInfo& op = ctx.Operator();
  Filter f = ctx.Scoped();
  if (op.usrtyp != "2") f.scope = std::vector<std::string>();
  f.Eq("RSDSTA", rsd::kAsked).Eq("BUSSTA", std::string(StateName(BusinessState::Failed)));
  f.notEqual.emplace_back("RSDUSR", op.usrnbr);
  f.oneOf.emplace_back("USECOD", op.rights);
  return f;
}

// "APRSDQRY": the re-send requests waiting for the operator, by the day
// they were asked.
void PendingQuery(TxContext& ctx) {
  constexpr const char* kCriteria = "APRSDQRYX";
  Filter f = PendingFor(ctx);
  CommonCriteria(ctx, kCriteria, f, "RSDDAT");
  f.orderBy = "busnbr";
  f.limit = kPendingLimit;
  ctx.AddRows("APPAYINFZ", Records(ctx, ctx.Store().Select(Table::Business, f)));
}

// "APRSDCHK": approves ("Y": the business goes to the bank again at once)
// or refuses ("N": it stays failed and may be asked for again or closed)
// each request named.
void DecideResend(TxContext& ctx) {
  PerRecord(ctx, "APRSDCHKX", "APRSDCHKZ", [&](const QLProperty& record, const std::string& busnbr, Row& r) {
    const std::string prcflg = QLString(record.GetValue("PRCFLG")).Trim();
    if (prcflg != "Y" && prcflg != "N") throw TxFailure(codes::kBadValue, "审批标志应为 Y 或 N", "PRCFLG");
    const std::string opinion = ReasonOf(record, "审批意见");
    if (busnbr.empty()) throw TxFailure(codes::kMissingField, "业务流水号不能为空", "BUSNBR");
    const SessionInfo& op = ctx.Operator();
    const Row b = VisibleBusiness(ctx, busnbr);
    if (b.GetValue("RSDSTA") != rsd::kAsked || b.GetValue("BUSSTA") != StateName(BusinessState::Failed))
      throw TxFailure(codes::kStateConflict, "业务没有待审批的重发申请", busnbr);
    if (b.GetValue("RSDUSR") == op.usrnbr)
      throw TxFailure(codes::kSameOperator, "申请重发的操作员不能审批自己的申请", busnbr);
    if (op.usrtyp != "2" || !op.HasRight(b.GetValue("USECOD")))
      throw TxFailure(codes::kNoApprovalRight, "操作员无此业务的审批权限", busnbr);
    const bool approve = prcflg == "Y";
    Row values;
    values["RSDSTA"] = approve ? rsd::kApproved : rsd::kRefused;
    values["CHKUSR"] = op.usrnbr;
    values["CHKDAT"] = ctx.AccountingDate();
    SetRequest(ctx, b, values);
    std::string text = approve ? "重发审批通过" : "重发审批拒绝";
    if (!opinion.empty()) text += "：" + opinion;
    RecordBusinessEvent(ctx.Store(), busnbr, op.usrnbr, approve ? "RESEND_APPROVE" : "RESEND_REFUSE",
                        b.GetValue("BUSSTA"), b.GetValue("BUSSTA"), text, ctx.Now());
    if (approve) {
      Row current = VisibleBusiness(ctx, busnbr);
      if (!ResendToBank(ctx, current, text)) throw TxFailure(codes::kStateConflict, "业务状态已变化，请刷新后重试", busnbr);
    }
    const Row after = VisibleBusiness(ctx, busnbr);
    std::optional<BusinessState> now = StateFromName(std::string(after.GetValue("BUSSTA")));
    r["OPTSTU"] = now ? std::string(StateDisplayCode(*now)) : std::string();
    r["STACOD"] = after.GetValue("STACOD");
    r["EXTTX2"] = after.GetValue("EXTTX2");
  });
}

}  // namespace

void RegisterResendTx(TxRegistry& registry) {
  registry.Add("APPAYQRY", TxSpec{FailedQuery});
  registry.Add("APRSDOPR", TxSpec{AskResend, true, true, {}, RightCheck::BusinessUsage});
  registry.Add("APCHGST1", TxSpec{CloseFailed, true, true, {}, RightCheck::BusinessUsage});
  registry.Add("APRSDQRY", TxSpec{PendingQuery});
  registry.Add("APRSDCHK", TxSpec{DecideResend, true, true, {}, RightCheck::Approval});
}

}  // namespace kvt
