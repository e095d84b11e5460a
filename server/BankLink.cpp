/*
 * Runs the demo bank behind the direct link. HandToBank and ResendToBank both go through
 * SendAttempt, which moves the business to SentToBank in one conditional update and writes the
 * direct-link history steps waiting, sent and at bank. Settle later applies the bank's answer,
 * taken from the bank rule of the payee account. With a delay of zero or less, SendAttempt settles
 * at once in the same transaction. Otherwise SettleDue collects the businesses whose BNKDUE has
 * come and settles each one in a write transaction of its own. Each write is conditioned on the
 * state that was read, so a business changed meanwhile is skipped rather than written twice.
 */
#include "server/BankLink.h"

#include "server/BusinessFlow.h"

namespace kvt {

// A blank, non-numeric, zero or negative SNDCNT counts as attempt 1. "3" gives 3.
int AttemptOf(const Row& business) {
  const long long n = QLString(business.GetValue("SNDCNT")).Trim().ToIntDef(0);
  return n < 1 ? 1 : static_cast<int>(n);
}

// Pads to at least two digits but never cuts. Attempt 3 gives the business number followed by
// "03"; attempt 123 gives the number followed by "123".
std::string AttemptSequence(const std::string& busnbr, int attempt) {
  std::string n = std::to_string(attempt);
  if (n.size() < 2) n.insert(0, 2 - n.size(), '0');
  return busnbr + n;
}

// A rule whose status is succeeded never fails. A FAILS of zero, below zero or unreadable fails
// every attempt. FAILS "2" fails attempts 1 and 2 and lets attempt 3 succeed.
bool BankFails(const Row& rule, int attempt) {
  if (rule.GetValue("STACOD") == dcstatus::kSucceeded) return false;
  const long long fails = QLString(rule.GetValue("FAILS")).Trim().ToIntDef(0);
  return fails <= 0 || attempt <= fails;
}

namespace {

// Change kinds of group "DCCHGTYP".
constexpr const char* kStatusChange = "1";
// Marks the operator's first history entry of a re-send. The bank's own steps and first sends use
// kStatusChange.
constexpr const char* kResent = "2";

// CHGSEQ is one more than the changes already stored for the business, so entries are numbered 1,
// 2, 3 ... across all attempts in the order written. DCSSEQ tells which attempt an entry belongs
// to.
void RecordChange(StoreTransaction& store, const std::string& busnbr, const std::string& dcsseq,
                  std::string_view oldcod, std::string_view stacod, std::string_view usrnbr, std::string_view text,
                  int64_t now, std::string_view chgtyp = kStatusChange) {
  Filter f;
  f.Eq("BUSREF", busnbr);
  Row c;
  c["BUSREF"] = busnbr;
  c["CHGSEQ"] = std::to_string(store.Count(Table::DirectLinkChange, f) + 1);
  c["DCSSEQ"] = dcsseq;
  c["CHGTYP"] = chgtyp;
  c["OLDCOD"] = oldcod;
  c["STACOD"] = stacod;
  c["OPTTIM"] = FormatLocalDateTime(now);
  c["OPTUSR"] = usrnbr;
  c["TXTDSP"] = text;
  store.Insert(Table::DirectLinkChange, c);
}

// The bank's answer for one business at the bank; false when it was no
// longer there (settled by another instance meanwhile).
bool Settle(StoreTransaction& store, const Row& b, int64_t now) {
  const std::string busnbr = b.GetValue("BUSNBR");
  const int attempt = AttemptOf(b);
  // Only the first bank rule row for the payee account counts. When there is none, the payment
  // succeeds.
  Rows rule = store.Select(Table::BankRule, Filter().Eq("REVACC", b.GetValue("REVACC")));
  const bool failed = !rule.empty() && BankFails(rule[0], attempt);
  const std::string reason =
      failed ? rule[0].GetValue("ERRCOD") + " " + rule[0].GetValue("TXTDSP") : std::string("银行处理成功");
  const BusinessState to = failed ? BusinessState::Failed : BusinessState::Succeeded;
  Row values;
  values["BUSSTA"] = StateName(to);
  values["STACOD"] = failed ? dcstatus::kFailed : dcstatus::kSucceeded;
  values["BNKERR"] = failed ? reason : std::string();
  Filter exact;
  exact.Eq("BUSNBR", busnbr).Eq("BUSSTA", std::string(StateName(BusinessState::SentToBank))).Eq("STACOD", dcstatus::kAtBank);
  // Matches only a business that is still sent to bank with status at bank. If another instance
  // settled it first, nothing is written and false is returned.
  if (store.Update(Table::Business, exact, values) != 1) return false;
  RecordBusinessEvent(store, busnbr, kBankUser, "RESULT", StateName(BusinessState::SentToBank), StateName(to),
                      failed ? "银行处理失败：" + reason : reason, now);
  RecordChange(store, busnbr, AttemptSequence(busnbr, attempt), dcstatus::kAtBank, values.GetValue("STACOD"), kBankUser,
               reason, now);
  return true;
}

// Hands a business to the bank as its attempt `attempt`, moving it from
// the state `from` (and, for a re-send, from the failed direct-link status)
// in one conditional update, so that no business goes to the bank twice for
// one decision. False when the business was no longer in that state.
bool SendAttempt(TxContext& ctx, Row business, BusinessState from, int attempt, std::string_view firstNote,
                 std::string_view chgtyp) {
  StoreTransaction& store = ctx.Store();
  const std::string busnbr = business.GetValue("BUSNBR");
  const int64_t now = ctx.Now();
  const std::string dcsseq = AttemptSequence(busnbr, attempt);
  // Read before the update. For a first send it is whatever the approved business held; for a
  // re-send it is the failed status.
  const std::string oldcod = business.GetValue("STACOD");
  Row values;
  values["BUSSTA"] = StateName(BusinessState::SentToBank);
  values["STACOD"] = dcstatus::kAtBank;
  // The moment the bank answers. SettleDue picks up businesses whose BNKDUE is at most its `now`.
  values["BNKDUE"] = std::to_string(now + ctx.Config().bankDelaySeconds);
  values["PAYDAT"] = ctx.AccountingDate();
  values["SNDCNT"] = std::to_string(attempt);
  values["BNKERR"] = "";
  Filter exact;
  exact.Eq("BUSNBR", busnbr).Eq("BUSSTA", std::string(StateName(from)));
  // For a re-send the failed direct-link status is part of the condition as well, so a business
  // that was re-sent already no longer matches.
  if (from == BusinessState::Failed) exact.Eq("STACOD", dcstatus::kFailed);
  if (store.Update(Table::Business, exact, values) != 1) return false;
  // The operator's entry with the caller's note comes first, then the workflow log entry, then the
  // bank's two steps from waiting to sent and from sent to at bank, all under this attempt's
  // sequence.
  RecordChange(store, busnbr, dcsseq, oldcod, dcstatus::kWaiting, ctx.Operator().usrnbr, firstNote, now, chgtyp);
  RecordBusinessEvent(store, busnbr, kBankUser, "SEND", StateName(from), StateName(BusinessState::SentToBank),
                      attempt > 1 ? "重发银行（第" + std::to_string(attempt) + "次发送）" : std::string("发送银行"), now);
  RecordChange(store, busnbr, dcsseq, dcstatus::kWaiting, dcstatus::kSent, kBankUser, "已发送银行", now);
  RecordChange(store, busnbr, dcsseq, dcstatus::kSent, dcstatus::kAtBank, kBankUser, "银行处理中", now);
  // With no delay the bank answers inside this transaction. The local copy takes the new state and
  // attempt because Settle reads the attempt from the row it is given.
  if (ctx.Config().bankDelaySeconds <= 0) {
    business["BUSSTA"] = values.GetValue("BUSSTA");
    business["SNDCNT"] = values.GetValue("SNDCNT");
    Settle(store, business, now);
  }
  return true;
}

}  // namespace

bool GoesOverDirectLink(StoreTransaction& store, const Row& business) {
  const Row fields = DecodeRecord(business.GetValue("FIELDS"));
  const std::string oprmod = QLString(fields.GetValue("OPRMOD")).Trim();
  // An empty OPRMOD counts as the direct link.
  if (!oprmod.empty() && oprmod != "3") return false;  // a channel other than the direct link
  // A setting of the account's own sequence wins over one for every sequence.
  std::string direct;
  // A row whose ACTSEQ equals the record's ends the search. A row with an empty ACTSEQ is kept as
  // the fallback, and the last one seen wins. Only "Y" means direct submission.
  for (const Row& c : store.Select(Table::AccountConfig,
                                   Filter().Eq("ACTNBR", business.GetValue("CLTACC")).Eq("PARCOD", "DIRECT"))) {
    const QLString& seq = c.GetValue("ACTSEQ");
    if (seq == fields.GetValue("ACTSEQ")) {
      direct = c.GetValue("BNKINF");
      break;
    }
    if (seq.empty()) direct = c.GetValue("BNKINF");
  }
  return direct == "Y";
}

void HandToBank(TxContext& ctx, const std::string& busnbr) {
  StoreTransaction& store = ctx.Store();
  Rows rows = store.Select(Table::Business, Filter().Eq("BUSNBR", busnbr));
  // A missing business, or one not in the approved state, is left as it is without an error. This
  // read does not go through the operator's scope.
  if (rows.empty() || rows[0].GetValue("BUSSTA") != StateName(BusinessState::Approved)) return;
  if (!GoesOverDirectLink(store, rows[0])) return;
  SendAttempt(ctx, rows[0], BusinessState::Approved, 1, "审批通过，待发送银行", kStatusChange);
}

bool ResendToBank(TxContext& ctx, const Row& business, std::string_view note) {
  if (business.GetValue("BUSSTA") != StateName(BusinessState::Failed) ||
      business.GetValue("STACOD") != dcstatus::kFailed)
    return false;
  // The caller's row is checked first and SendAttempt checks the store again. The next attempt is
  // the stored SNDCNT plus one.
  return SendAttempt(ctx, business, BusinessState::Failed, AttemptOf(business) + 1, note, kResent);
}

int SettleDue(TreasuryStore& store, int64_t now) {
  std::vector<std::string> due;
  {
    // The read transaction ends at the closing brace, before any business is settled.
    auto tx = store.Begin(false);
    Filter f;
    f.Eq("BUSSTA", std::string(StateName(BusinessState::SentToBank))).Eq("STACOD", dcstatus::kAtBank);
    f.atMost.emplace_back("BNKDUE", std::to_string(now));
    for (const Row& r : tx->Select(Table::Business, f)) due.push_back(r.GetValue("BUSNBR"));
  }
  int settled = 0;
  for (const std::string& busnbr : due) {
    // Each business is read again by number in its own write transaction. One that is no longer at
    // the bank makes Settle return false, and its transaction is not committed.
    auto tx = store.Begin(true);
    Rows rows = tx->Select(Table::Business, Filter().Eq("BUSNBR", busnbr));
    if (!rows.empty() && Settle(*tx, rows[0], now)) {
      tx->Commit();
      ++settled;
    }
  }
  return settled;
}

}  // namespace kvt
