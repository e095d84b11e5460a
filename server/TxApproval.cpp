// Approval of businesses: the list of those waiting for the operator
// ("APAUTQRY"), a business's workflow log ("SYWKFLST"), customs
// declarations ("APCDCQRY"), the duplicate and payee check before an
// approval ("APCKRPA1"), the decision itself ("APOPTCHK") and the history
// of direct-link status changes ("DCPAYCHG").
#include <algorithm>
#include <map>

#include "server/Amount.h"
#include "server/BankLink.h"
#include "server/BusinessFlow.h"
#include "server/BusinessRecords.h"
#include "server/ServerCodes.h"
#include "server/TxRegistry.h"

namespace kvt {
namespace {

constexpr const char* kContinuation = "APCONTRSY";
// An opinion is at most 30 characters: 60 bytes in GBK.
constexpr size_t kOpinionBytes = 60;

// The payee check: the name the operator's customers recorded for a payee
// account (a saved payee first, else the latest settled payment to it).
// Adds REVKNM (that name) and REVCHK: "Y" when the business's payee name
// differs from it, "N" when it matches, empty when the account is unknown.
// It only informs the approver; nothing is refused for it.
class PayeeCheck {
 public:
  explicit PayeeCheck(TxContext& ctx) : ctx_(ctx) {}

  void Mark(Row& record) {
    const std::string revacc = QLString(record.GetValue("REVACC")).Trim();
    const std::string revnam = QLString(record.GetValue("REVNAM")).Trim();
    const std::vector<std::string>& known = Known(revacc);
    std::string check, name;
    if (!known.empty()) {
      const bool same = std::find(known.begin(), known.end(), revnam) != known.end();
      check = same ? "N" : "Y";
      name = same ? revnam : known.front();
    }
    record["REVCHK"] = check;
    record["REVKNM"] = name;
  }

 private:
  const std::vector<std::string>& Known(const std::string& revacc) {
    auto it = known_.find(revacc);
    if (it != known_.end()) return it->second;
    std::vector<std::string> names;
    if (!revacc.empty()) {
      Filter payees = ctx_.Scoped();
      payees.Eq("OTHACC", revacc);
      for (const Row& p : ctx_.Store().Select(Table::Payee, payees))
        names.push_back(QLString(p.GetValue("OTHNAM")).Trim());
      Filter settled = ctx_.Scoped();
      settled.Eq("REVACC", revacc).Eq("BUSSTA", std::string(StateName(BusinessState::Succeeded)));
      settled.orderBy = "busnbr DESC";
      settled.limit = 20;
      for (const Row& b : ctx_.Store().Select(Table::Business, settled))
        names.push_back(QLString(b.GetValue("REVNAM")).Trim());
    }
    return known_.emplace(revacc, std::move(names)).first->second;
  }

  TxContext& ctx_;
  std::map<std::string, std::vector<std::string>> known_;
};

// Businesses waiting for this operator's decision: awaiting approval,
// visible to him, entered under a usage code he holds, neither entered by
// him nor approved by him at an earlier step. An operator who does not
// approve waits for nothing.
Filter WaitingFor(const TxContext& ctx) {
  const SessionInfo& op = ctx.Operator();
  Filter f = ctx.Scoped();
  if (op.usrtyp != "2") f.scope = std::vector<std::string>();
  f.Eq("BUSSTA", std::string(StateName(BusinessState::AwaitingApproval)));
  f.notEqual.emplace_back("USRNBR", op.usrnbr);
  f.notContains.emplace_back("APRUSR", "|" + op.usrnbr + "|");
  f.oneOf.emplace_back("USECOD", op.rights);
  return f;
}

// "APAUTQRY": the list, in business number order, one page at a time. The
// continuation record carries the last number of the page, so that a
// business decided meanwhile moves no other one to another page.
void PendingQuery(TxContext& ctx) {
  constexpr const char* kCriteria = "APAUTQRYX";
  Filter f = WaitingFor(ctx);
  if (std::string busnbr = ctx.Value(kCriteria, "BUSNBR"); !busnbr.empty()) {
    // "*" stands for any ending, as in the window's number field.
    if (size_t star = busnbr.find('*'); star != std::string::npos)
      f.prefix.emplace_back("BUSNBR", busnbr.substr(0, star));
    else
      f.Eq("BUSNBR", busnbr);
  }
  f.EqIf("CLTNBR", ctx.Value(kCriteria, "CLTNBR"));
  if (std::string bank = ctx.Value(kCriteria, "BNKCOD"); bank != "***") f.EqIf("BNKTYP", bank);
  f.EqIf("OPRTYP", ctx.Value(kCriteria, "OPRTYP"));
  f.EqIf("CLTACC", ctx.Value(kCriteria, "CLTACC"));
  f.EqIf("INNACC", ctx.Value(kCriteria, "INNACC"));
  f.EqIf("EXTTX2", ctx.Value(kCriteria, "EXTTX2"));
  f.ContainsIf("ERPCM1", ctx.Value(kCriteria, "ERPCM1"));
  if (auto min = AmountCriterion(ctx, kCriteria, "MINAMT")) f.amountAtLeast.emplace_back("TRSAMT", *min);
  if (auto max = AmountCriterion(ctx, kCriteria, "MAXAMT")) f.amountAtMost.emplace_back("TRSAMT", *max);
  // Date type 2 is the expected date; anything else the request date.
  const std::string dateColumn = ctx.Value(kCriteria, "DATTYP") == "2" ? "EPTDAT" : "REQDAT";
  f.AtLeastIf(dateColumn, DateCriterion(ctx, kCriteria, "BEGDAT"));
  f.AtMostIf(dateColumn, DateCriterion(ctx, kCriteria, "ENDDAT"));

  std::string total = ctx.Value(kContinuation, "CONTOT");
  if (total.empty()) total = std::to_string(ctx.Store().Count(Table::Business, f));
  if (std::string after = ctx.Value(kContinuation, "CONPOS"); !after.empty()) f.greater.emplace_back("BUSNBR", after);
  const int page = std::max(1, ctx.Config().pageSize);
  f.orderBy = "busnbr";
  f.limit = page + 1;
  Rows rows = ctx.Store().Select(Table::Business, f);
  const bool more = static_cast<int>(rows.size()) > page;
  if (more) rows.pop_back();

  Names names(ctx.Store());
  PayeeCheck payees(ctx);
  Rows records;
  std::vector<std::string> numbers;
  for (const Row& b : rows) {
    Row r = BusinessRecord(b, names);
    payees.Mark(r);
    records.push_back(std::move(r));
    numbers.push_back(b.GetValue("BUSNBR"));
  }
  AddBusinessPage(ctx, records, numbers, more, total);
}

// Workflow steps of group "APOPRSTP" for the actions of the log.
std::string_view StepOf(std::string_view action) {
  if (action == "APPROVE" || action == "REFUSE" || action == "RESEND_APPROVE" || action == "RESEND_REFUSE") return "2";
  if (action == "SEND") return "3";
  if (action == "RESULT") return "4";
  return "1";  // entered, cancelled, a re-send asked for, a failure closed
}

// "SYWKFLST": every step of a business, oldest first.
void WorkflowLog(TxContext& ctx) {
  const std::string busnbr = ctx.Required("SYWKFLSTX", "KEYVAL");
  Filter f = ctx.Scoped();
  f.Eq("BUSNBR", busnbr);
  Rows log;
  if (ctx.Store().Count(Table::Business, f) > 0) {
    Names names(ctx.Store());
    Filter events;
    events.Eq("BUSNBR", busnbr);
    events.orderBy = "evtseq";
    for (const Row& e : ctx.Store().Select(Table::BusinessEvent, events)) {
      Row r;
      const std::string step(StepOf(std::string(e.GetValue("ACTION"))));
      r["OPRSQN"] = e.GetValue("EVTSEQ");
      r["KEYVAL"] = busnbr;
      r["USRNBR"] = e.GetValue("USRNBR");
      r["USRNAM"] = names.Operator(e.GetValue("USRNBR"));
      r["OPRSTP"] = step;
      r["C_OPRSTP"] = SysParamValue(ctx.Store(), "APOPRSTP", step);
      r["OPRTXT"] = e.GetValue("NOTE");
      r["OPRDAT"] = e.GetValue("EVTDAT");
      r["OPRTIM"] = e.GetValue("EVTTIM");
      log.push_back(std::move(r));
    }
  }
  ctx.AddRows("SYWKFLSTZ", log);
}

// "APCDCQRY": customs declarations of a business. The demo keeps none, so
// a visible business answers an empty list.
void CustomsDeclarations(TxContext& ctx) {
  VisibleBusiness(ctx, ctx.Required("APCDCINFX", "BUSNBR"));
  ctx.AddRows("APCDCINFY", Rows());
}

// "APCKRPA1": before approving, for each business whether another standing
// business of the same content was entered the same day, and the payee check.
void ApprovalCheck(TxContext& ctx) {
  const QLPropertyVector records = ctx.Request().GetSection("APCKRPAYX");
  if (records.empty()) throw TxFailure(codes::kMissingField, "请求中没有待审批业务", "APCKRPAYX.BUSNBR");
  PayeeCheck payees(ctx);
  Rows results, earlier;
  for (size_t i = 0; i < records.size(); ++i) {
    std::string recnum = QLString(records[i].GetValue("RECNUM")).Trim();
    if (recnum.empty()) recnum = std::to_string(i + 1);
    const std::string busnbr = QLString(records[i].GetValue("BUSNBR")).Trim();
    Row r;
    r["RECNUM"] = recnum;
    r["BUSNBR"] = busnbr;
    r["REPEAT"] = "FALSE";
    Filter f = ctx.Scoped();
    f.Eq("BUSNBR", busnbr);
    Rows found = busnbr.empty() ? Rows() : ctx.Store().Select(Table::Business, f);
    if (found.empty()) {
      r["ERRCOD"] = codes::kNotFound;
      r["ERRMSG"] = "业务不存在";
      results.push_back(r);
      continue;
    }
    const Row& b = found[0];
    r["ERRCOD"] = codes::kOk;
    r["ERRMSG"] = "";
    for (const Row& d : StandingDuplicates(ctx, b.GetValue("DUPKEY"), b.GetValue("REQDAT"), busnbr)) {
      r["REPEAT"] = "TRUE";
      Row e = Project(d, {"BUSNBR", "REQDAT", "REQTIM", "TRSAMT", "REVACC", "REVNAM"});
      e["RECNUM"] = recnum;
      earlier.push_back(std::move(e));
    }
    r["REVACC"] = b.GetValue("REVACC");
    r["REVNAM"] = b.GetValue("REVNAM");
    payees.Mark(r);
    results.push_back(r);
  }
  ctx.AddRows("APCKRPAYZ", results);
  ctx.AddRows("APPAYINFZ", earlier);
}

// "APOPTCHK": approves ("Y") or refuses ("N") each business named. Each
// record gets its own result; one that may not be decided does not stop
// the others, and all decisions are committed with the reply.
void Decide(TxContext& ctx) {
  const QLPropertyVector records = ctx.Request().GetSection("APOPTCHKX");
  if (records.empty()) throw TxFailure(codes::kMissingField, "请求中没有待审批业务", "APOPTCHKX.BUSNBR");
  BusinessFlow flow(ctx);
  Names names(ctx.Store());
  Rows results;
  for (const QLProperty& record : records) {
    const std::string busnbr = QLString(record.GetValue("BUSNBR")).Trim();
    const std::string prcflg = QLString(record.GetValue("PRCFLG")).Trim();
    const std::string opinion = QLString(record.GetValue("CACRSN")).Trim();
    Row r;
    r["BUSNBR"] = busnbr;
    r["OPRTYP"] = record.GetValue("OPRTYP");
    try {
      if (busnbr.empty()) throw TxFailure(codes::kMissingField, "业务流水号不能为空", "APOPTCHKX.BUSNBR");
      if (prcflg != "Y" && prcflg != "N") throw TxFailure(codes::kBadValue, "审批标志应为 Y 或 N", "APOPTCHKX.PRCFLG");
      if (!FitsOperatorText(opinion, kOpinionBytes))
        throw TxFailure(codes::kBadValue, "审批意见超长或含不允许的字符", "APOPTCHKX.CACRSN");
      BusinessState state = flow.Decide(busnbr, prcflg == "Y", opinion);
      if (state == BusinessState::Approved) HandToBank(ctx, busnbr);
      Row after = VisibleBusiness(ctx, busnbr);
      std::optional<BusinessState> now = StateFromName(std::string(after.GetValue("BUSSTA")));
      r["ERRCOD"] = codes::kOk;
      r["ERRMSG"] = "";
      r["OPTSTU"] = now ? std::string(StateDisplayCode(*now)) : std::string();
      r["STACOD"] = after.GetValue("STACOD");
      r["EXTTX2"] = after.GetValue("EXTTX2");
    } catch (const TxFailure& f) {
      r["ERRCOD"] = f.Code;
      r["ERRMSG"] = f.Message;
    }
    results.push_back(std::move(r));
  }
  ctx.AddRows("APOPTCHKZ", results);
}

// "DCPAYCHG": the direct-link status changes of a business, oldest first.
void DirectLinkHistory(TxContext& ctx) {
  std::string busnbr = ctx.Value("DCPAYCHGX", "BUSREF");
  if (busnbr.empty()) busnbr = ctx.Required("DCPAYCHGX", "BUSNBR");
  Filter f = ctx.Scoped();
  f.Eq("BUSNBR", busnbr);
  Rows history;
  if (ctx.Store().Count(Table::Business, f) > 0) {
    Filter changes;
    changes.Eq("BUSREF", busnbr);
    changes.orderBy = "chgseq";
    for (Row c : ctx.Store().Select(Table::DirectLinkChange, changes)) {
      c["C_CHGTYP"] = SysParamValue(ctx.Store(), "DCCHGTYP", c.GetValue("CHGTYP"));
      c["C_STACOD"] = SysParamValue(ctx.Store(), "DCSTACOD", c.GetValue("STACOD"));
      c["C_OLDCOD"] = SysParamValue(ctx.Store(), "DCSTACOD", c.GetValue("OLDCOD"));
      history.push_back(std::move(c));
    }
  }
  ctx.AddRows("DCPAYCHGZ", history);
}

}  // namespace

void RegisterApprovalTx(TxRegistry& registry) {
  registry.Add("APAUTQRY", TxSpec{PendingQuery});
  registry.Add("SYWKFLST", TxSpec{WorkflowLog});
  registry.Add("APCDCQRY", TxSpec{CustomsDeclarations});
  registry.Add("APCKRPA1", TxSpec{ApprovalCheck});
  registry.Add("APOPTCHK", TxSpec{Decide, true, true, {}, RightCheck::Approval});
  registry.Add("DCPAYCHG", TxSpec{DirectLinkHistory});
}

}  // namespace kvt
