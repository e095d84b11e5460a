#include "server/BusinessFlow.h"

#include "server/Amount.h"
#include "server/ServerCodes.h"

namespace kvt {
namespace {

struct StateInfo {
  BusinessState state;
  std::string_view name;
  std::string_view display;
};

constexpr StateInfo kStates[] = {
    {BusinessState::Entered, "ENTERED", "NE"},       {BusinessState::AwaitingApproval, "AWAITING", "PP"},
    {BusinessState::Approved, "APPROVED", "AP"},     {BusinessState::Refused, "REFUSED", "RF"},
    {BusinessState::Cancelled, "CANCELLED", "CC"},   {BusinessState::SentToBank, "SENT", "SB"},
    {BusinessState::Succeeded, "SUCCEEDED", "FS"},   {BusinessState::Failed, "FAILED", "FF"},
};

const StateInfo& Info(BusinessState s) { return kStates[static_cast<size_t>(s)]; }

}  // namespace

std::string_view StateName(BusinessState state) { return Info(state).name; }
std::string_view StateDisplayCode(BusinessState state) { return Info(state).display; }

std::optional<BusinessState> StateFromName(std::string_view name) {
  for (const StateInfo& i : kStates)
    if (i.name == name) return i.state;
  return std::nullopt;
}

bool TransitionAllowed(BusinessState from, BusinessState to) {
  using S = BusinessState;
  switch (from) {
    case S::Entered: return to == S::AwaitingApproval || to == S::Cancelled;
    case S::AwaitingApproval: return to == S::Approved || to == S::Refused || to == S::Cancelled;
    case S::Approved: return to == S::SentToBank;
    case S::SentToBank: return to == S::Succeeded || to == S::Failed;
    case S::Failed: return to == S::SentToBank;
    case S::Refused:
    case S::Cancelled:
    case S::Succeeded: return false;
  }
  return false;
}

std::string BusinessFlow::NewNumber() {
  const std::string date = ctx_.AccountingDate();  // yyyymmdd
  const std::string prefix = date.substr(2);
  int64_t n = ctx_.Store().NextCounter("BUSNBR" + prefix);
  if (n > 999999) throw TxFailure(codes::kNumbersExhausted, "当日业务流水号已用完");
  std::string seq = std::to_string(n);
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
  Row fields = b.fields;
  fields["BUSNBR"] = busnbr;
  fields["CLTNBR"] = b.cltnbr;
  fields["USRNBR"] = op.usrnbr;
  fields["USECOD"] = b.usecod;
  fields["REQDAT"] = row.GetValue("REQDAT");
  fields["REQTIM"] = row.GetValue("REQTIM");
  row["FIELDS"] = EncodeRecord(fields);
  ctx_.Store().Insert(Table::Business, row);
  Record(busnbr, "ENTER", "", StateName(initial), "");
  return busnbr;
}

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
  Record(busnbr, action, current, StateName(to), note);
}

void BusinessFlow::Record(const std::string& busnbr, std::string_view action, std::string_view from,
                          std::string_view to, std::string_view note) {
  Filter f;
  f.Eq("BUSNBR", busnbr);
  int64_t seq = ctx_.Store().Count(Table::BusinessEvent, f) + 1;
  Row e;
  e["BUSNBR"] = busnbr;
  e["EVTSEQ"] = std::to_string(seq);
  e["USRNBR"] = ctx_.Operator().usrnbr;
  e["ACTION"] = action;
  e["FRMSTA"] = from;
  e["TOSTA"] = to;
  e["EVTDAT"] = ctx_.LocalDate();
  e["EVTTIM"] = ctx_.LocalTime();
  e["NOTE"] = note;
  ctx_.Store().Insert(Table::BusinessEvent, e);
}

}  // namespace kvt
