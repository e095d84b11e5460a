/*
 * Keeps the life cycle of a business and the rules that create and move it. A table gives each
 * BusinessState its stored name and operator display code, and TransitionAllowed lists the
 * permitted moves. BusinessFlow works inside the request's transaction: Create numbers a business,
 * takes its approval count from RequiredApprovals and logs the entry. Decide and Move read the
 * business through the operator's scope, then write with an update conditioned on the values they
 * read, raising TxFailure when the row no longer matches. Each change adds a step to the
 * business's event log through RecordBusinessEvent.
 */
#include "server/BusinessFlow.h"

#include <algorithm>

#include "server/Amount.h"
#include "server/ServerCodes.h"

namespace kvt {
namespace {

struct StateInfo {
  BusinessState state;
  std::string_view name;
  std::string_view display;
};

// One entry per enumerator in declaration order, because Info indexes the array by the enum's
// value. A new state needs its row at the matching position.
constexpr StateInfo kStates[] = {
    {BusinessState::Entered, "ENTERED", "NE"},       {BusinessState::AwaitingApproval, "AWAITING", "PP"},
    {BusinessState::Approved, "APPROVED", "AP"},     {BusinessState::Refused, "REFUSED", "RF"},
    {BusinessState::Cancelled, "CANCELLED", "CC"},   {BusinessState::SentToBank, "SENT", "SB"},
    {BusinessState::Succeeded, "SUCCEEDED", "FS"},   {BusinessState::Failed, "FAILED", "FF"},
    {BusinessState::Applied, "APPLIED", "WA"},
};

const StateInfo& Info(BusinessState s) { return kStates[static_cast<size_t>(s)]; }

}  // namespace

std::string_view StateName(BusinessState state) { return Info(state).name; }
std::string_view StateDisplayCode(BusinessState state) { return Info(state).display; }

// Linear search over the stored names. An unknown or empty name gives nullopt.
std::optional<BusinessState> StateFromName(std::string_view name) {
  for (const StateInfo& i : kStates)
    if (i.name == name) return i.state;
  return std::nullopt;
}

bool TransitionAllowed(BusinessState from, BusinessState to) {
  using S = BusinessState;
  switch (from) {
    case S::Entered:
    // Entered and Applied share the case. Both may go to awaiting approval or cancelled, and only
    // an application may be refused.
    case S::Applied: return to == S::AwaitingApproval || to == S::Cancelled || (from == S::Applied && to == S::Refused);
    case S::AwaitingApproval: return to == S::Approved || to == S::Refused || to == S::Cancelled;
    case S::Approved: return to == S::SentToBank;
    case S::SentToBank: return to == S::Succeeded || to == S::Failed;
    // The re-send path: a failed payment goes back to the bank.
    case S::Failed: return to == S::SentToBank;
    case S::Refused:
    case S::Cancelled:
    case S::Succeeded: return false;
  }
  // Reached only for a value outside the enumeration.
  return false;
}

std::string BusinessFlow::NewNumber() {
  const std::string date = ctx_.AccountingDate();  // yyyymmdd
  // Drops the century: yyyymmdd becomes yymmdd. The counter is kept per day under "BUSNBR" plus
  // that prefix.
  const std::string prefix = date.substr(2);
  int64_t n = ctx_.Store().NextCounter("BUSNBR" + prefix);
  if (n > 999999) throw TxFailure(codes::kNumbersExhausted, "当日业务流水号已用完");
  std::string seq = std::to_string(n);
  // The check above keeps the sequence at six digits or fewer. Counter value 42 gives the prefix
  // followed by "000042".
  return prefix + std::string(6 - seq.size(), '0') + seq;
}

std::string BusinessFlow::Create(const NewBusiness& b, BusinessState initial) {
  const SessionInfo& op = ctx_.Operator();
  const std::string busnbr = NewNumber();
  Row row;
  row["BUSNBR"] = busnbr;
  row["CLTNBR"] = b.cltnbr;
  row["USRNBR"] = op.usrnbr;
  row["OPRTYP"] = b.oprtyp;
  row["USECOD"] = b.usecod;
  row["BUSSTA"] = StateName(initial);
  row["REQDAT"] = ctx_.AccountingDate();
  row["REQTIM"] = ctx_.LocalTime();
  row["TRSAMT"] = FormatAmount(b.amountCents);
  row["CCYNBR"] = b.ccynbr;
  row["CLTACC"] = b.cltacc;
  row["REVACC"] = b.revacc;
  row["REVNAM"] = b.revnam;
  row["REFNBR"] = b.refnbr;
  row["DUPKEY"] = b.dupkey;
  row["REQKEY"] = b.reqkey;
  row["BNKTYP"] = b.bnktyp;
  // The count comes from the customer's flow for this business type and amount; see
  // RequiredApprovals.
  const auto [steps, wkfnbr] = RequiredApprovals(ctx_.Store(), b.cltnbr, b.oprtyp, b.amountCents);
  row["WKFNBR"] = wkfnbr;
  row["STPCNT"] = std::to_string(steps);
  row["STPDON"] = "0";
  // Criteria of the approval list, kept as columns so that the list pages
  // in the store; dates in the stored form yyyymmdd.
  auto date = [](std::string d) {
    std::erase(d, '-');
    return d;
  };
  row["EXTTX2"] = QLString(b.fields.GetValue("EXTTX2")).Trim();
  row["INNACC"] = QLString(b.fields.GetValue("INNACC")).Trim();
  row["EPTDAT"] = date(QLString(b.fields.GetValue("EPTDAT")).Trim());
  row["ERPCM1"] = b.fields.GetValue("ERPCM1");
  for (const char* key : {"TRSUSE", "OPRMOD", "PAYTYP", "IPUTYP", "BUSTYP", "EXPFD2", "EXPFD3"})
    row[key] = QLString(b.fields.GetValue(key)).Trim();
  row["ERPCM2"] = b.fields.GetValue("ERPCM2");
  row["ERPCM3"] = b.fields.GetValue("ERPCM3");
  row["EXPFD1"] = date(QLString(b.fields.GetValue("EXPFD1")).Trim());
  // The stored FIELDS is the submitted record with the server's values laid over it, so
  // BusinessRecord later shows the number, flow and entry time.
  Row fields = b.fields;
  fields["WKFNBR"] = wkfnbr;
  fields["BUSNBR"] = busnbr;
  fields["CLTNBR"] = b.cltnbr;
  fields["USRNBR"] = op.usrnbr;
  fields["USECOD"] = b.usecod;
  fields["REQDAT"] = row.GetValue("REQDAT");
  fields["REQTIM"] = row.GetValue("REQTIM");
  row["FIELDS"] = EncodeRecord(fields);
  ctx_.Store().Insert(Table::Business, row);
  // The first log step goes from an empty state to the initial one.
  RecordBusinessEvent(ctx_.Store(), busnbr, op.usrnbr, "ENTER", "", StateName(initial), "经办", ctx_.Now());
  return busnbr;
}

Rows StandingDuplicates(TxContext& ctx, const std::string& dupkey, const std::string& reqdat,
                        const std::string& except) {
  Filter f = ctx.Scoped();
  f.Eq("DUPKEY", dupkey).Eq("REQDAT", reqdat);
  // Leaves out the business being checked itself, for example when an existing business is edited.
  if (!except.empty()) f.notEqual.emplace_back("BUSNBR", except);
  Rows out;
  for (Row& r : ctx.Store().Select(Table::Business, f)) {
    std::optional<BusinessState> state = StateFromName(std::string(r.GetValue("BUSSTA")));
    // A row whose state name is unknown gives nullopt, matches none of these, and is kept.
    if (state == BusinessState::Refused || state == BusinessState::Cancelled || state == BusinessState::Failed) continue;
    out.push_back(std::move(r));
  }
  return out;
}

std::pair<int, std::string> RequiredApprovals(StoreTransaction& store, const std::string& cltnbr,
                                              const std::string& oprtyp, int64_t amountCents) {
  Rows flows = store.Select(Table::Workflow, Filter().Eq("CLTNBR", cltnbr).Eq("OPRTYP", oprtyp));
  // With no flow, one approval is needed and the flow number is empty.
  if (flows.empty()) return {1, std::string()};
  // Only the first matching flow counts. An unreadable STPCNT, or one below 1, gives one step.
  int steps = std::max(1, static_cast<int>(QLString(flows[0].GetValue("STPCNT")).ToIntDef(1)));
  std::optional<int64_t> limit = ParseAmount(QLString(flows[0].GetValue("AMTLMT")).Trim());
  // Only an amount above the limit adds a step. With STPCNT 2 and a limit of 10000.00, an amount
  // of 12000.00 needs 3 steps; exactly 10000.00 needs 2. An unreadable limit adds nothing.
  if (limit && amountCents > *limit) ++steps;
  return {steps, flows[0].GetValue("WKFNBR")};
}

BusinessState BusinessFlow::Decide(const std::string& busnbr, bool approve, std::string_view opinion) {
  const SessionInfo& op = ctx_.Operator();
  Filter f = ctx_.Scoped();
  f.Eq("BUSNBR", busnbr);
  Rows rows = ctx_.Store().Select(Table::Business, f);
  if (rows.empty()) throw TxFailure(codes::kNotFound, "业务不存在", busnbr);
  const Row& b = rows[0];
  const std::string current = b.GetValue("BUSSTA");
  if (current != StateName(BusinessState::AwaitingApproval))
    throw TxFailure(codes::kStateConflict, "业务已处理，不能再次审批", busnbr + " " + current);
  if (b.GetValue("USRNBR") == op.usrnbr)
    throw TxFailure(codes::kSameOperator, "经办人不能审批自己经办的业务", busnbr);
  const std::string approvers = b.GetValue("APRUSR");
  // APRUSR is stored as "|a|b|". The bars on both sides keep a search for one number from matching
  // part of another.
  const std::string mark = "|" + op.usrnbr + "|";
  if (approvers.find(mark) != std::string::npos)
    throw TxFailure(codes::kApprovedBefore, "已审批过此业务的前一步，不能再审批", busnbr);
  // Only operators of type "2" with the right for the business's usage code may decide.
  if (op.usrtyp != "2" || !op.HasRight(b.GetValue("USECOD")))
    throw TxFailure(codes::kNoApprovalRight, "操作员无此业务的审批权限", busnbr);

  const long long done = QLString(b.GetValue("STPDON")).ToIntDef(0);
  const long long needed = std::max(1LL, QLString(b.GetValue("STPCNT")).ToIntDef(1));
  // A refusal ends the flow at once. With STPCNT 3, STPDON 1 stays awaiting (step 2 of 3), and
  // STPDON 2 becomes approved. STPDON also counts the refusing step.
  const bool last = !approve || done + 1 >= needed;
  const BusinessState to = !approve ? BusinessState::Refused : last ? BusinessState::Approved : BusinessState::AwaitingApproval;
  Row values;
  values["STPDON"] = std::to_string(done + 1);
  // For the first approver this gives "|" + number + "|".
  values["APRUSR"] = (approvers.empty() ? std::string("|") : approvers) + op.usrnbr + "|";
  values["BUSSTA"] = StateName(to);
  values["CHKUSR"] = op.usrnbr;
  values["CHKDAT"] = ctx_.AccountingDate();
  // State and step count read are part of the condition: of two approvers
  // acting at once only one finds the business as he read it.
  Filter exact;
  exact.Eq("BUSNBR", busnbr).Eq("BUSSTA", current).Eq("STPDON", std::to_string(done));
  if (ctx_.Store().Update(Table::Business, exact, values) != 1)
    throw TxFailure(codes::kStateConflict, "业务状态已变化，请刷新后重试", busnbr);
  std::string text = approve ? "审批通过" : "审批拒绝";
  // Multi-step approvals show their step, such as "(2/3)".
  if (approve && needed > 1) text += "(" + std::to_string(done + 1) + "/" + std::to_string(needed) + ")";
  if (!opinion.empty()) text += "：" + std::string(opinion);
  RecordBusinessEvent(ctx_.Store(), busnbr, op.usrnbr, approve ? "APPROVE" : "REFUSE", current, StateName(to), text,
                      ctx_.Now());
  return to;
}

// Checks only the life cycle and, for approval or refusal, that the entering operator is not the
// one deciding. Unlike Decide, it neither counts steps nor looks at APRUSR or approval rights.
void BusinessFlow::Move(const std::string& busnbr, BusinessState to, std::string_view note) {
  const SessionInfo& op = ctx_.Operator();
  Filter f = ctx_.Scoped();
  f.Eq("BUSNBR", busnbr);
  Rows rows = ctx_.Store().Select(Table::Business, f);
  if (rows.empty()) throw TxFailure(codes::kNotFound, "业务不存在", busnbr);
  const std::string current = rows[0].GetValue("BUSSTA");
  std::optional<BusinessState> from = StateFromName(current);
  if (!from || !TransitionAllowed(*from, to))
    throw TxFailure(codes::kStateConflict, "业务状态不允许此操作", busnbr + " " + current);
  Row values;
  values["BUSSTA"] = StateName(to);
  // The payment date is the accounting date of the move to the bank.
  if (to == BusinessState::SentToBank) values["PAYDAT"] = ctx_.AccountingDate();
  if (to == BusinessState::Approved || to == BusinessState::Refused) {
    if (rows[0].GetValue("USRNBR") == op.usrnbr)
      throw TxFailure(codes::kSameOperator, "经办人不能审批自己经办的业务", busnbr);
    values["CHKUSR"] = op.usrnbr;
    values["CHKDAT"] = ctx_.AccountingDate();
  }
  // The state is part of the condition, so a concurrent move of the same
  // business changes nothing here and is reported.
  Filter exact;
  exact.Eq("BUSNBR", busnbr).Eq("BUSSTA", current);
  if (ctx_.Store().Update(Table::Business, exact, values) != 1)
    throw TxFailure(codes::kStateConflict, "业务状态已变化，请刷新后重试", busnbr);
  const char* action = to == BusinessState::Approved    ? "APPROVE"
                       : to == BusinessState::Refused   ? "REFUSE"
                       : to == BusinessState::Cancelled ? "CANCEL"
                       : to == BusinessState::SentToBank ? "SEND"
                                                         : "RESULT";
  RecordBusinessEvent(ctx_.Store(), busnbr, op.usrnbr, action, current, StateName(to), note, ctx_.Now());
}

void RecordBusinessEvent(StoreTransaction& store, const std::string& busnbr, std::string_view usrnbr,
                         std::string_view action, std::string_view from, std::string_view to, std::string_view note,
                         int64_t now) {
  Filter f;
  f.Eq("BUSNBR", busnbr);
  // EVTSEQ is one more than the events already stored for the business, so each business's log is
  // numbered 1, 2, 3 ... in the order written.
  int64_t seq = store.Count(Table::BusinessEvent, f) + 1;
  Row e;
  e["BUSNBR"] = busnbr;
  e["EVTSEQ"] = std::to_string(seq);
  e["USRNBR"] = usrnbr;
  e["ACTION"] = action;
  e["FRMSTA"] = from;
  e["TOSTA"] = to;
  e["EVTDAT"] = FormatLocalDate(now);
  e["EVTTIM"] = FormatLocalTime(now);
  e["NOTE"] = note;
  store.Insert(Table::BusinessEvent, e);
}

}  // namespace kvt
