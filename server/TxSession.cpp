// Login and logoff. The login checks the user number and the password
// against the Argon2id hash and opens a session whose token the client sends
// with every further request; the reply carries what the host keeps as the
// operator's session values.
#include "server/LoginGuard.h"
#include "server/Secrets.h"
#include "server/ServerCodes.h"
#include "server/TxRegistry.h"

namespace kvt {
namespace {

// A user number as the server issues them; anything else cannot belong to
// an operator, and is not put into the log or the store as it came.
bool UserNumberForm(std::string_view usrnbr) {
  if (usrnbr.empty() || usrnbr.size() > 16) return false;
  for (char c : usrnbr)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The password check, outside the write transaction: an Argon2id
// verification takes a noticeable moment, and writers should not wait for it.
// A user number or an address that failed too often is refused before any
// check; each wrong password is counted, in a transaction of its own that
// stays when the login is refused.
void CheckPassword(TxContext& ctx) {
  const std::string usrnbr = ctx.Required("SYUSRLGNX", "USRNBR");
  if (!UserNumberForm(usrnbr)) throw TxFailure(codes::kLoginFailed, "用户号或密码错误");
  ctx.Scratch()["USRNBR"] = usrnbr;
  // The password is taken as sent, blanks included.
  const std::string password = ctx.Request().GetValue("SYUSRLGNX", "USRPWD");
  if (password.empty()) throw TxFailure(codes::kMissingField, "请输入密码", "SYUSRLGNX.USRPWD");
  const std::string address = ctx.ClientAddress();
  const int64_t now = ctx.Now();
  AdmitLogin(ctx.Store(), now, usrnbr, address);
  std::optional<OperatorRecord> op = ctx.Store().FindOperator(usrnbr);
  bool right = false;
  if (op) {
    right = VerifyPassword(password, op->pwdhash);
  } else {
    VerifyAgainstDummy(password);
  }
  if (!right) {
    ctx.Later([=](StoreTransaction& store) { RecordLoginFailure(store, now, usrnbr, address); });
    throw TxFailure(codes::kLoginFailed, "用户号或密码错误");
  }
  ctx.Later([=](StoreTransaction& store) { RecordLoginSuccess(store, usrnbr); });
}

void Login(TxContext& ctx) {
  StoreTransaction& store = ctx.Store();
  const std::string usrnbr = ctx.Scratch().GetValue("USRNBR");
  // Checked again in this transaction: the operator may have been disabled
  // since the password was checked.
  SessionInfo s = LoadSessionInfo(store, usrnbr);

  const std::string token = NewToken();
  const int64_t expires = ctx.Now() + ctx.Config().sessionSeconds;
  SessionRecord session;
  session.usrnbr = s.usrnbr;
  session.createdAt = ctx.Now();
  session.expiresAt = expires;
  store.InsertSession(TokenHash(token), session);

  Row r;
  r["SSNTKN"] = token;
  r["SSNEXP"] = FormatLocalDateTime(expires);
  r["SSNSEC"] = std::to_string(ctx.Config().sessionSeconds);
  r["USRNBR"] = s.usrnbr;
  r["USRNAM"] = s.usrnam;
  r["USRTYP"] = s.usrtyp;
  r["USRFLG"] = s.usrflg;
  r["LGNNAM"] = s.lgnnam;
  r["ICCNBR"] = s.iccnbr;
  r["CLTNBR"] = s.cltnbr;
  r["CLTNAM"] = s.cltnam;
  r["CLTBNM"] = s.cltbnm;
  r["CLTTYP"] = s.clttyp;
  r["HEDFLG"] = s.headOffice ? "Y" : "N";
  r["GRPNBR"] = s.grpnbr;
  r["RELNBR"] = s.relnbr;
  r["GRPRLN"] = s.grprln;
  r["ACCDAT"] = ctx.AccountingDate();
  r["SRVDTM"] = FormatLocalDateTime(ctx.Now());
  ctx.Reply().SetRecord("SYUSRLGNZ", r, 0);

  Rows rights;
  for (const std::string& usecod : s.rights) rights.push_back(Row{{"USECOD", usecod}});
  ctx.AddRows("SYUSRRHTZ", rights);
  Rows clients;
  for (const std::string& cltnbr : s.visibleClients) clients.push_back(Row{{"CLTNBR", cltnbr}});
  ctx.AddRows("SYUSRCLTZ", clients);
}

void Logoff(TxContext& ctx) {
  ctx.EndSession();
}

}  // namespace

void RegisterSessionTx(TxRegistry& registry) {
  registry.Add("SYUSRLGN", TxSpec{Login, /*needsSession=*/false, /*writes=*/true, CheckPassword, RightCheck::None});
  // Ends only the caller's own session.
  registry.Add("SYUSRLGF", TxSpec{Logoff, true, true, {}, RightCheck::None});
}

}  // namespace kvt
