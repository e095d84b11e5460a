// The business query: the list of a period by any criterion ("APPAYQR1"),
// cancel ("APOPTCAN"), a business's approval flow ("APGETFLW"), what was
// entered on one account ("APMNYQRY"), the operators to choose a maker from
// ("APUSRQRY") and the detail queries of the detail pages ("APSALQRY",
// "APOPYQRY").
#include <algorithm>
#include <map>
#include <set>

#include "server/Amount.h"
#include "server/BusinessFlow.h"
#include "server/BusinessRecords.h"
#include "server/ServerCodes.h"
#include "server/TxRegistry.h"

namespace kvt {
namespace {

constexpr const char* kCriteria = "APPAYQRYX";
constexpr const char* kContinuation = "APCONTRSY";
// A cancel reason is at most 30 characters: 60 bytes in GBK.
constexpr size_t kReasonBytes = 60;

using S = BusinessState;

// Business states (group "APTRSSTU") and the states each one gathers.
struct StatusGroup {
  const char* code;
  std::vector<BusinessState> states;
};
const std::vector<StatusGroup>& StatusGroups() {
  static const std::vector<StatusGroup> groups = {
      {"1", {S::Entered, S::Applied, S::AwaitingApproval, S::Approved, S::SentToBank}},
      {"2", {S::Succeeded}},
      {"3", {S::Failed}},
      {"4", {S::Refused, S::Cancelled}},
  };
  return groups;
}

std::string StatusGroupOf(BusinessState state) {
  for (const StatusGroup& g : StatusGroups())
    if (std::find(g.states.begin(), g.states.end(), state) != g.states.end()) return g.code;
  return std::string();
}

std::vector<std::string> StateNames(const std::vector<BusinessState>& states) {
  std::vector<std::string> names;
  for (BusinessState s : states) names.emplace_back(StateName(s));
  return names;
}

// The first business number entered on a day "yyyymmdd" and the last one
// (numbers begin with the accounting date "yymmdd" they were entered on).
std::string FirstNumberOf(const std::string& date) { return date.substr(2) + "000000"; }
std::string LastNumberOf(const std::string& date) { return date.substr(2) + "999999"; }

bool BatchPatternOk(const std::string& v) {
  return v.size() <= 20 && std::all_of(v.begin(), v.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '-';
         });
}

// Every key "APPAYQR1" answers; any other non-empty key of the criteria is
// refused rather than silently ignored ("C_..." display names excepted).
const std::set<std::string, std::less<>>& KnownCriteria() {
  static const std::set<std::string, std::less<>> keys = {
      "BEGDAT", "ENDDAT", "DATTYP", "TRSSTU", "OPTSTU", "CLTACC", "CLTNBR", "BNKTYP", "BNKCOD", "TRSAMT",
      "MINAMT", "MAXAMT", "OPRTYP", "EXTTX2", "INNACC", "TXTFLG", "ERPCM1", "ERPCM2", "ERPCM3", "BUSNBR",
      "REFNBR", "TRSUSE", "REVNAM", "CCYNBR", "OPRMOD", "PAYTYP", "IPUTYP", "USRNBR", "BEGFD1", "ENDFD1",
      "EXPFD2", "EXPFD3", "BUSTYP"};
  return keys;
}

// The conditions of "APPAYQRYX", without the customer scope.
Filter QueryCriteria(const TxContext& ctx) {
  for (const QLProperty& record : ctx.Request().GetSection(kCriteria))
    for (const auto& [name, text] : record) {
      const std::string key(name);
      if (!QLString(text).Trim().empty() && !KnownCriteria().contains(key) && key.rfind("C_", 0) != 0)
        throw TxFailure(codes::kUnsupportedCriterion, "不支持的查询条件：" + key, std::string(kCriteria) + "." + key);
    }
  auto value = [&](const char* key) { return ctx.Value(kCriteria, key); };
  auto bad = [](const char* key, const std::string& message) {
    return TxFailure(codes::kBadValue, message, std::string(kCriteria) + "." + key);
  };
  Filter f;
  ctx.Required(kCriteria, "BEGDAT");
  ctx.Required(kCriteria, "ENDDAT");
  const std::string begin = DateCriterion(ctx, kCriteria, "BEGDAT");
  const std::string end = DateCriterion(ctx, kCriteria, "ENDDAT");
  if (end < begin) throw bad("ENDDAT", "结束日期早于起始日期");
  // Date types of group "APDATFG2": entry (request) date, approval date,
  // payment date (handed to the bank).
  const std::string dattyp = ctx.Required(kCriteria, "DATTYP");
  if (dattyp == "1") {
    // The request date is the one the number begins with: the range of
    // numbers alone answers it from the index.
    f.atLeast.emplace_back("BUSNBR", FirstNumberOf(begin));
    f.atMost.emplace_back("BUSNBR", LastNumberOf(end));
  } else if (dattyp == "2") {
    f.AtLeastIf("CHKDAT", begin).AtMostIf("CHKDAT", end);
  } else if (dattyp == "3") {
    f.AtLeastIf("PAYDAT", begin).AtMostIf("PAYDAT", end);
  } else {
    throw bad("DATTYP", "日期类型不合法");
  }

  if (std::string trsstu = value("TRSSTU"); !trsstu.empty()) {
    auto g = std::find_if(StatusGroups().begin(), StatusGroups().end(),
                          [&](const StatusGroup& s) { return trsstu == s.code; });
    if (g == StatusGroups().end()) throw bad("TRSSTU", "业务状态不合法");
    f.oneOf.emplace_back("BUSSTA", StateNames(g->states));
  }
  if (std::string optstu = value("OPTSTU"); !optstu.empty()) {
    std::vector<std::string> names;
    for (int i = 0; i <= static_cast<int>(kLastBusinessState); ++i)
      if (StateDisplayCode(static_cast<S>(i)) == optstu) names.emplace_back(StateName(static_cast<S>(i)));
    // ERP data awaiting pretreatment never becomes a business here.
    if (names.empty() && optstu != "EP") throw bad("OPTSTU", "详细状态不合法");
    f.oneOf.emplace_back("BUSSTA", names);
  }
  if (std::string txtflg = value("TXTFLG"); txtflg == "Y") {
    // Leaves out what never became a payment: refused and cancelled businesses.
    f.notEqual.emplace_back("BUSSTA", std::string(StateName(S::Refused)));
    f.notEqual.emplace_back("BUSSTA", std::string(StateName(S::Cancelled)));
  } else if (!txtflg.empty() && txtflg != "N") {
    throw bad("TXTFLG", "过滤交易标志应为 Y 或 N");
  }

  for (const char* key : {"CLTACC", "CLTNBR", "OPRTYP", "INNACC", "REFNBR", "CCYNBR", "OPRMOD", "PAYTYP", "IPUTYP",
                          "USRNBR", "BUSTYP", "EXPFD2", "EXPFD3"})
    f.EqIf(key, value(key));
  std::string bank = value("BNKTYP");
  if (bank.empty()) bank = value("BNKCOD");
  if (bank != "***") f.EqIf("BNKTYP", bank);
  for (const char* key : {"REVNAM", "TRSUSE", "ERPCM1", "ERPCM2", "ERPCM3"}) f.ContainsIf(key, value(key));

  if (auto exact = AmountCriterion(ctx, kCriteria, "TRSAMT")) {
    f.amountAtLeast.emplace_back("TRSAMT", *exact);
    f.amountAtMost.emplace_back("TRSAMT", *exact);
  }
  if (auto min = AmountCriterion(ctx, kCriteria, "MINAMT")) f.amountAtLeast.emplace_back("TRSAMT", *min);
  if (auto max = AmountCriterion(ctx, kCriteria, "MAXAMT")) f.amountAtMost.emplace_back("TRSAMT", *max);

  if (std::string batch = value("EXTTX2"); !batch.empty()) {
    if (!BatchPatternOk(batch)) throw bad("EXTTX2", "批次号只能含字母、数字、*和-，至多20位");
    if (batch.find('*') != std::string::npos)
      f.matches.emplace_back("EXTTX2", batch);
    else
      f.Eq("EXTTX2", batch);
  }
  if (std::string busnbr = value("BUSNBR"); !busnbr.empty()) {
    // "*" stands for any ending, as in the window's number field.
    if (size_t star = busnbr.find('*'); star != std::string::npos)
      f.prefix.emplace_back("BUSNBR", busnbr.substr(0, star));
    else
      f.Eq("BUSNBR", busnbr);
  }
  f.AtLeastIf("EXPFD1", DateCriterion(ctx, kCriteria, "BEGFD1"));
  f.AtMostIf("EXPFD1", DateCriterion(ctx, kCriteria, "ENDFD1"));
  return f;
}

// The record of the query list: the stored business with every key of the
// list, the status group and the direct-link set number.
Row ListRecord(const Row& b, Names& names) {
  Row r = BusinessRecord(b, names);
  r["BNKCOD"] = b.GetValue("BNKTYP");
  for (const char* key : {"INNACC", "EXTTX2", "TRSUSE", "OPRMOD", "IPUTYP", "ERPCM1", "ERPCM2", "ERPCM3"})
    r[key] = b.GetValue(key);
  std::optional<BusinessState> state = StateFromName(std::string(b.GetValue("BUSSTA")));
  r["TRSSTU"] = state ? StatusGroupOf(*state) : std::string();
  if (QLString(r.GetValue("PAYNBR")).Trim().empty() && !b.GetValue("STACOD").empty())
    r["PAYNBR"] = b.GetValue("BUSNBR") + "01";
  for (const char* key : {"CLACNM", "REVBNK", "INTDAT", "TRASTY", "ERRCOD", "PAYNBR", "CNRTAG", "CHGFOR", "FATPAC", "PAYTYP",
                          "BUSTYP", "EXPFD1", "EXPFD2", "EXPFD3"})
    if (r.GetValue(key).empty()) r[key] = "";
  return r;
}

// "APPAYQR1": the businesses of a period matching the criteria, in number
// order, one page at a time. Each visible customer's businesses are read
// as a range of their own (customer, number) index and the ranges merged,
// so a page costs a page's reads however many businesses the period holds.
// The continuation record carries the last number of the page.
void BusinessQuery(TxContext& ctx) {
  const Filter criteria = QueryCriteria(ctx);
  const std::vector<std::string>& visible = ctx.Operator().visibleClients;
  const int page = std::max(1, ctx.Config().pageSize);
  const std::string after = ctx.Value(kContinuation, "CONPOS");
  std::string total = ctx.Value(kContinuation, "CONTOT");
  if (total.empty()) {
    Filter all = criteria;
    all.scope = visible;
    total = std::to_string(ctx.Store().Count(Table::Business, all));
  }
  Rows rows;
  for (const std::string& cltnbr : visible) {
    Filter f = criteria;
    f.scope = std::vector<std::string>{cltnbr};
    if (!after.empty()) f.greater.emplace_back("BUSNBR", after);
    f.orderBy = "busnbr";
    f.limit = page + 1;
    Rows part = ctx.Store().Select(Table::Business, f);
    rows.insert(rows.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
  }
  std::sort(rows.begin(), rows.end(),
            [](const Row& a, const Row& b) { return a.GetValue("BUSNBR") < b.GetValue("BUSNBR"); });
  const bool more = static_cast<int>(rows.size()) > page;
  if (more) rows.resize(page);

  Names names(ctx.Store());
  Rows records;
  std::vector<std::string> numbers;
  for (const Row& b : rows) {
    records.push_back(ListRecord(b, names));
    numbers.push_back(b.GetValue("BUSNBR"));
  }
  AddBusinessPage(ctx, records, numbers, more, total);
}

// "APOPTCAN": cancels a business that is not decided yet (entered, or
// awaiting an approval step). Only the maker's company or its head office
// cancels, under a usage code it holds for the business; the move is
// conditioned on the state read, so of a cancel and a last approval at the
// same moment exactly one happens and the other is refused with SVBUS04.
void Cancel(TxContext& ctx) {
  constexpr const char* kSection = "APOPTCANX";
  const std::string busnbr = ctx.Required(kSection, "BUSNBR");
  const std::string reason = ctx.Value(kSection, "CACRSN");
  if (!FitsOperatorText(reason, kReasonBytes))
    throw TxFailure(codes::kBadValue, "撤单原因超长或含不允许的字符", std::string(kSection) + ".CACRSN");
  const Row b = VisibleBusiness(ctx, busnbr);
  if (std::string oprtyp = ctx.Value(kSection, "OPRTYP"); !oprtyp.empty() && oprtyp != b.GetValue("OPRTYP"))
    throw TxFailure(codes::kNotFound, "业务不存在", busnbr + " " + oprtyp);
  std::optional<OperatorRecord> maker = ctx.Store().FindOperator(b.GetValue("USRNBR"));
  if (!maker || !ctx.Operator().Sees(maker->cltnbr))
    throw TxFailure(codes::kNotMakersCompany, "只有经办单位或其总部可以撤单", busnbr);
  ctx.RequireRight(b.GetValue("USECOD"));
  BusinessFlow(ctx).Move(busnbr, S::Cancelled, reason.empty() ? std::string("撤单") : "撤单：" + reason);
  Row r;
  r["ERRCOD"] = codes::kOk;
  r["ERRMSG"] = "";
  r["BUSNBR"] = busnbr;
  r["OPTSTU"] = StateDisplayCode(S::Cancelled);
  ctx.AddRows("APOPTCANZ", {r});
}

// Approvers who may decide a step of a business of `cltnbr` entered under
// `usecod` (any usage code when empty): the approving operators of the
// customer and of its head office, by name.
std::string ApproverNames(StoreTransaction& store, const std::string& cltnbr, const std::string& usecod) {
  std::vector<std::string> customers{cltnbr};
  Rows owner = store.Select(Table::Customer, Filter().Eq("CLTNBR", cltnbr));
  if (!owner.empty() && !owner[0].GetValue("GRPNBR").empty() && owner[0].GetValue("GRPNBR") != cltnbr)
    customers.push_back(owner[0].GetValue("GRPNBR"));
  Filter f;
  f.oneOf.emplace_back("CLTNBR", customers);
  f.Eq("USRTYP", "2").Eq("STSCOD", "A");
  std::string names;
  for (const Row& op : store.Select(Table::Operator, f)) {
    if (!usecod.empty() &&
        store.Count(Table::OperatorRight, Filter().Eq("USRNBR", op.GetValue("USRNBR")).Eq("USECOD", usecod)) == 0)
      continue;
    names += (names.empty() ? "" : ",") + std::string(op.GetValue("USRNAM"));
  }
  return names;
}

// "APGETFLW": the approval flow of a business (or of a flow number alone):
// a header "APGETFLWZ" and one "SYWKFLSTZ" record per step — the entry
// (step 0) and each approval step with the approvers who may decide it,
// who decided it, when, and its state.
void ApprovalFlow(TxContext& ctx) {
  constexpr const char* kSection = "APGETFLWX";
  const std::string busnbr = ctx.Value(kSection, "BUSNBR");
  std::string wkfnbr = ctx.Value(kSection, "WKFNBR");
  if (busnbr.empty() && wkfnbr.empty()) ctx.Required(kSection, "BUSNBR");
  std::optional<Row> business;
  if (!busnbr.empty()) {
    business = VisibleBusiness(ctx, busnbr);
    wkfnbr = business->GetValue("WKFNBR");
  }
  Row flow;
  if (!wkfnbr.empty()) {
    Filter f = ctx.Scoped();
    f.Eq("WKFNBR", wkfnbr);
    Rows flows = ctx.Store().Select(Table::Workflow, f);
    if (!flows.empty()) flow = flows[0];
  }
  if (!business && flow.empty()) {  // a flow number that names no visible flow
    ctx.AddRows("APGETFLWZ", Rows());
    ctx.AddRows("SYWKFLSTZ", Rows());
    return;
  }
  Names names(ctx.Store());
  const std::string cltnbr = business ? business->GetValue("CLTNBR") : flow.GetValue("CLTNBR");
  const std::string usecod = business ? business->GetValue("USECOD") : std::string();
  const long long steps = business ? QLString(business->GetValue("STPCNT")).ToIntDef(1)
                                   : QLString(flow.GetValue("STPCNT")).ToIntDef(1);
  std::optional<BusinessState> state;
  if (business) state = StateFromName(std::string(business->GetValue("BUSSTA")));

  Row head;
  head["WKFNBR"] = wkfnbr;
  head["WKFNAM"] = flow.GetValue("WKFNAM");
  head["CLTNBR"] = cltnbr;
  head["OPRTYP"] = business ? business->GetValue("OPRTYP") : flow.GetValue("OPRTYP");
  head["AMTLMT"] = flow.GetValue("AMTLMT");
  head["STPCNT"] = std::to_string(steps);
  head["BUSNBR"] = busnbr;
  head["STPDON"] = business ? business->GetValue("STPDON") : std::string("0");
  head["OPTSTU"] = state ? std::string(StateDisplayCode(*state)) : std::string();
  ctx.AddRows("APGETFLWZ", {head});

  // The log's entry and decisions, in order.
  Rows entry, decisions;
  if (business) {
    Filter events;
    events.Eq("BUSNBR", busnbr);
    events.orderBy = "evtseq";
    for (Row& e : ctx.Store().Select(Table::BusinessEvent, events)) {
      const std::string action = e.GetValue("ACTION");
      if (action == "ENTER") entry.push_back(std::move(e));
      if (action == "APPROVE" || action == "REFUSE") decisions.push_back(std::move(e));
    }
  }
  const bool ended = state && (*state == S::Refused || *state == S::Cancelled);
  const std::string approvers = ApproverNames(ctx.Store(), cltnbr, usecod);
  auto step = [](long long n, const std::string& name) {
    Row r;
    r["STPNBR"] = std::to_string(n);
    r["STPNAM"] = name;
    for (const char* key : {"ROLNAM", "USRLST", "USRNBR", "USRNAM", "OPRDAT", "OPRTIM", "OPRTXT"}) r[key] = "";
    return r;
  };
  auto done = [&](Row& r, const Row& e) {
    r["USRNBR"] = e.GetValue("USRNBR");
    r["USRNAM"] = names.Operator(e.GetValue("USRNBR"));
    r["OPRDAT"] = e.GetValue("EVTDAT");
    r["OPRTIM"] = e.GetValue("EVTTIM");
    r["OPRTXT"] = e.GetValue("NOTE");
  };
  Rows out;
  Row first = step(0, "经办");
  first["ROLNAM"] = "经办员";
  first["STPSTS"] = business ? "Y" : "N";
  if (!entry.empty()) done(first, entry[0]);
  out.push_back(first);
  for (long long n = 1; n <= steps; ++n) {
    Row r = step(n, "第" + std::to_string(n) + "级审批");
    r["ROLNAM"] = "审批员";
    r["USRLST"] = approvers;
    if (n <= static_cast<long long>(decisions.size())) {
      const Row& e = decisions[static_cast<size_t>(n - 1)];
      done(r, e);
      r["STPSTS"] = e.GetValue("ACTION") == "REFUSE" ? "R" : "Y";
    } else {
      r["STPSTS"] = ended ? "X" : "N";
    }
    out.push_back(std::move(r));
  }
  static const std::map<std::string, std::string> kStepStates = {
      {"Y", "已完成"}, {"R", "已拒绝"}, {"N", "待处理"}, {"X", "未执行"}};
  for (Row& r : out) r["C_STPSTS"] = kStepStates.at(std::string(r.GetValue("STPSTS")));
  ctx.AddRows("SYWKFLSTZ", out);
}

// "APMNYQRY": what has been entered on one payer account in a period (the
// accounting day unless BEGDAT/ENDDAT say otherwise), as count and sum per
// currency and state, with the account's available balance.
void AccountSummary(TxContext& ctx) {
  constexpr const char* kSection = "APMNYQRYX";
  std::string account = ctx.Value(kSection, "ACTNBR");
  if (account.empty()) account = ctx.Required(kSection, "BACNBR");
  Filter visible = ctx.Scoped();
  visible.Eq("BACNBR", account);
  visible.orderBy = "actseq";
  const Rows sequences = ctx.Store().Select(Table::Account, visible);
  if (sequences.empty()) throw TxFailure(codes::kAccountUnusable, "账户不存在或不可见", account);
  std::string begin = DateCriterion(ctx, kSection, "BEGDAT");
  std::string end = DateCriterion(ctx, kSection, "ENDDAT");
  if (begin.empty()) begin = ctx.AccountingDate();
  if (end.empty()) end = std::max(begin, ctx.AccountingDate());
  if (end < begin) throw TxFailure(codes::kBadValue, "结束日期早于起始日期", std::string(kSection) + ".ENDDAT");

  Filter f = ctx.Scoped();
  f.Eq("CLTACC", account);
  f.atLeast.emplace_back("BUSNBR", FirstNumberOf(begin));
  f.atMost.emplace_back("BUSNBR", LastNumberOf(end));
  struct Sum {
    int64_t cents = 0;
    int64_t count = 0;
  };
  std::map<std::pair<std::string, std::string>, Sum> sums;  // (currency, state code)
  for (const Row& b : ctx.Store().Select(Table::Business, f)) {
    std::optional<BusinessState> state = StateFromName(std::string(b.GetValue("BUSSTA")));
    Sum& s = sums[{b.GetValue("CCYNBR"), state ? std::string(StateDisplayCode(*state)) : std::string()}];
    s.cents += ParseAmount(b.GetValue("TRSAMT")).value_or(0);
    ++s.count;
  }
  const Row& main = sequences[0];
  Rows records;
  for (const auto& [key, sum] : sums) {
    Row r;
    r["ACTNBR"] = account;
    r["CCYNBR"] = key.first;
    r["OPTSTU"] = key.second;
    std::optional<BusinessState> state;
    for (int i = 0; i <= static_cast<int>(kLastBusinessState); ++i)
      if (StateDisplayCode(static_cast<S>(i)) == key.second) state = static_cast<S>(i);
    r["TRSSTU"] = state ? StatusGroupOf(*state) : std::string();
    r["TRSAMT"] = FormatAmount(sum.cents);
    r["TRSCNT"] = std::to_string(sum.count);
    for (const char* k : {"AVLBAL", "LUPDAT", "LUPTIM"}) r[k] = main.GetValue(k);
    records.push_back(std::move(r));
  }
  Rows balances;
  for (const Row& s : sequences) balances.push_back(Project(s, {"BACNBR", "ACTSEQ", "ACTNAM", "CCYNBR", "AVLBAL", "LUPDAT", "LUPTIM"}));
  ctx.AddRows("APMNYQRYZ", balances);
  ctx.AddPage("APPAYINFZ", records);
}

// "APUSRQRY": the operators of the visible customers (a head office: its
// group), to choose a maker from.
void OperatorList(TxContext& ctx) {
  Filter f = ctx.Scoped();
  f.EqIf("CLTNBR", ctx.Value("APUSRQRYX", "CLTNBR"));
  f.orderBy = "usrnbr";
  Rows out;
  for (const Row& op : ctx.Store().Select(Table::Operator, f))
    out.push_back(Project(op, {"USRNBR", "USRNAM", "CLTNBR", "USRTYP"}));
  ctx.AddRows("APUSRQRYO", out);
}

// "APSALQRY": the detail records of an agent business. The demo's businesses
// carry none, so a visible business answers an empty page.
void AgentDetails(TxContext& ctx) {
  VisibleBusiness(ctx, ctx.Required("APSALQRYX", "BUSNBR"));
  ctx.AddPage("APSALQRYZ", Rows());
}

// "APOPYQRY": the stored record of a business, to show or reload it.
void StoredPayment(TxContext& ctx) {
  const Row b = VisibleBusiness(ctx, ctx.Required("APOPYQRYX", "BUSNBR"));
  Names names(ctx.Store());
  ctx.AddRows("APPAYEXTX", {ListRecord(b, names)});
}

}  // namespace

void RegisterQueryTx(TxRegistry& registry) {
  registry.Add("APPAYQR1", TxSpec{BusinessQuery});
  registry.Add("APOPTCAN", TxSpec{Cancel, true, true, {}, RightCheck::RequestUsage});
  registry.Add("APGETFLW", TxSpec{ApprovalFlow});
  registry.Add("APMNYQRY", TxSpec{AccountSummary});
  registry.Add("APUSRQRY", TxSpec{OperatorList});
  registry.Add("APSALQRY", TxSpec{AgentDetails});
  registry.Add("APOPYQRY", TxSpec{StoredPayment});
}

}  // namespace kvt
