#include "server/Dispatcher.h"

#include <cstdio>
#include <exception>

#include "core/CodePage.h"
#include "core/TException.h"
#include "server/LoginGuard.h"
#include "server/PacketLimits.h"
#include "server/Secrets.h"
#include "server/ServerCodes.h"

namespace kvt {
namespace {

// Converts every section name, key and value; false when any text is not
// valid in `from` or has no form in `to`.
bool ConvertPacket(QLIniPlus& packet, CodePage from, CodePage to) {
  QLIniPlus out;
  std::string a, b;
  for (const auto& [name, records] : packet) {
    if (!ConvertCodePage(name, from, to, a)) return false;
    QLPropertyVector& converted = out[QLString(a)];
    for (const QLProperty& record : records) {
      QLProperty& r = converted.emplace_back();
      for (const auto& [key, value] : record) {
        if (!ConvertCodePage(key, from, to, a) || !ConvertCodePage(value, from, to, b)) return false;
        r[QLString(a)] = QLString(b);
      }
    }
  }
  packet.swap(out);
  return true;
}

void SetResult(QLIniPlus& reply, std::string_view code, std::string_view message, std::string_view detail) {
  reply.SetValue("SYCOMRETZ", "ERRCOD", code);
  reply.SetValue("SYCOMRETZ", "ERRMSG", message);
  reply.SetValue("SYCOMRETZ", "ERRDTL", detail);
  reply.SetValue("SYCOMRETZ", "ERRPAM", "");
}

bool AcceptableRequestId(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  for (char c : id) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.' || c == ':';
    if (!ok) return false;
  }
  return true;
}

std::string FailureXml(const TxFailure& f) { return FailureReplyXml(f.Code, f.Message, f.Detail); }

}  // namespace

std::string FailureReplyXml(std::string_view code, std::string_view messageUtf8, std::string_view detailUtf8) {
  QLIniPlus reply;
  std::string message, detail;
  // Server texts are plain GBK characters; should one not convert, the
  // code alone still tells the client what happened.
  if (!ConvertCodePage(messageUtf8, CodePage::Utf8, CodePage::Gbk, message)) message.clear();
  if (!ConvertCodePage(detailUtf8, CodePage::Utf8, CodePage::Gbk, detail)) detail.clear();
  SetResult(reply, code, message, detail);
  try {
    return reply.ToXml();
  } catch (const TException&) {
    QLIniPlus bare;
    SetResult(bare, code, "", "");
    return bare.ToXml();
  }
}

TxOutcome Dispatcher::Handle(const TxRequest& request) {
  // The operator is known as soon as the token is, so that a refused
  // request (a probe of another company's data) still names him in the log.
  TxOutcome outcome;
  try {
    Run(request, outcome);
  } catch (const TxFailure& f) {
    outcome.body = FailureXml(f);
    outcome.errcod = f.Code;
  } catch (const std::exception& e) {
    // The text may name a table or a constraint, never a secret: those are
    // not part of any statement's error text.
    std::fprintf(stderr, "kvtreasury: %s failed: %s\n", request.transaction.c_str(), e.what());
    outcome.body = FailureReplyXml(codes::kInternal, "服务器内部错误", "");
    outcome.errcod = codes::kInternal;
  }
  return outcome;
}

std::shared_ptr<const SessionInfo> Dispatcher::Authenticate(StoreTransaction& tx, const std::string& tokenHash,
                                                            int64_t now, TxOutcome& outcome) {
  std::optional<SessionRecord> found = tx.FindSession(tokenHash);
  if (!found) {
    sessions_.Forget(tokenHash);
    throw TxFailure(codes::kNoSession, "会话无效，请重新登录");
  }
  if (found->expiresAt <= now) {
    sessions_.Forget(tokenHash);
    throw TxFailure(codes::kSessionExpired, "会话已过期，请重新登录");
  }
  outcome.usrnbr = found->usrnbr;
  if (found->operatorStatus == "A" && found->customerStatus == "A")
    if (auto kept = sessions_.Find(tokenHash, *found, now)) return kept;
  // Loading raises the right failure for an operator or customer no
  // longer usable.
  sessions_.Forget(tokenHash);
  auto info = std::make_shared<const SessionInfo>(LoadSessionInfo(tx, found->usrnbr));
  sessions_.Keep(tokenHash, info, *found, now);
  return info;
}

void Dispatcher::Run(const TxRequest& request, TxOutcome& outcome) {
  std::string shape = CheckPacketShape(request.body, config_.limits);
  if (!shape.empty()) throw TxFailure(codes::kTooLarge, "请求报文超出限制", shape);

  QLIniPlus packet;
  try {
    packet.FromXml(request.body);
  } catch (const TException& e) {
    throw TxFailure(codes::kMalformed, "请求报文格式错误", e.Message);
  }
  if (!ConvertPacket(packet, CodePage::Gbk, CodePage::Utf8))
    throw TxFailure(codes::kMalformed, "请求报文格式错误", "text is not GBK");

  const TxSpec* spec = registry_.Find(request.transaction);
  if (!spec) throw TxFailure(codes::kUnknownTransaction, "交易不存在", request.transaction);

  const int64_t now = config_.Now();
  std::string tokenHash;
  if (spec->needsSession) {
    if (request.token.empty()) throw TxFailure(codes::kNoSession, "请先登录");
    tokenHash = TokenHash(request.token);
  }
  const std::string usecod = QLString(packet.GetValue("SYCOMSRCX", "USECOD")).Trim();
  // Only work that changes something needs protection against being done
  // twice; a repeated query is simply answered again, so queries take no
  // write lock and leave no stored reply behind.
  const bool idempotent = spec->needsSession && spec->writes && !request.requestId.empty();

  // The session and the rights, checked in the request's own transaction.
  std::shared_ptr<const SessionInfo> session;
  auto admit = [&](StoreTransaction& tx) {
    if (!spec->needsSession) return;
    session = Authenticate(tx, tokenHash, now, outcome);
    // The usage code names the right under which the request is made; an
    // operator may only act under rights granted to him. A writing
    // transaction that is made under a usage code cannot do without one: a
    // missing code would otherwise be a way around the check.
    if (!usecod.empty() && !session->HasRight(usecod))
      throw TxFailure(codes::kUsageNotGranted, "操作员无此用途权限", usecod);
    if (spec->right == RightCheck::RequestUsage && usecod.empty())
      throw TxFailure(codes::kUsageNotGranted, "请求未注明用途代码", "SYCOMSRCX.USECOD");
    if (idempotent && !AcceptableRequestId(request.requestId))
      throw TxFailure(codes::kBadRequestId, "请求编号不合法");
  };

  Row scratch;
  if (spec->prepare) {
    TxContext::Afterwards afterwards;
    std::exception_ptr refused;
    {
      auto readTx = store_.Begin(false);
      admit(*readTx);
      QLIniPlus unused;
      TxContext prepare(request.transaction, packet, unused, *readTx, session.get(), config_);
      prepare.SetScratch(&scratch);
      prepare.SetClientAddress(request.address);
      prepare.SetAfterwards(&afterwards);
      try {
        spec->prepare(prepare);
      } catch (const TxFailure&) {
        refused = std::current_exception();
      }
    }
    // The read transaction is over before any write begins: a store of one
    // connection would otherwise wait for itself.
    if (!afterwards.empty())
      store_.Write([&](StoreTransaction& tx) {
        for (const auto& work : afterwards) work(tx);
      });
    // A login names the user number it tried.
    if (outcome.usrnbr.empty()) outcome.usrnbr = scratch.GetValue("USRNBR");
    if (refused) std::rethrow_exception(refused);
  }

  // Runs the handler in `tx` and leaves the reply in the outcome; a
  // failure of the handler leaves nothing of what it wrote.
  std::string bodyHash = idempotent ? BodyHash(request.transaction, request.body) : std::string();
  bool sessionEnded = false, inHandler = false;
  auto serve = [&](StoreTransaction& tx) {
    admit(tx);
    if (idempotent) {
      if (std::optional<StoredReply> stored = tx.FindReply(session->usrnbr, request.requestId)) {
        if (stored->bodyHash != bodyHash)
          throw TxFailure(codes::kRequestIdReused, "请求编号已用于另一笔请求", request.requestId);
        outcome.body = stored->reply;
        outcome.errcod = "replay";
        outcome.replayed = true;
        return;
      }
    }
    QLIniPlus reply;
    TxContext context(request.transaction, packet, reply, tx, session.get(), config_);
    context.SetClientAddress(request.address);
    context.SetSessionTokenHash(tokenHash);
    context.SetScratch(&scratch);
    if (idempotent) context.SetRequestId(request.requestId);
    inHandler = true;
    tx.Nested([&] { spec->handler(context); });
    inHandler = false;
    sessionEnded = context.SessionEnded();
    SetResult(reply, codes::kOk, "", "");
    if (!ConvertPacket(reply, CodePage::Utf8, CodePage::Gbk))
      throw std::runtime_error("reply holds a text that has no GBK form");
    outcome.body = reply.ToXml();
    outcome.errcod = codes::kOk;
    if (idempotent)
      tx.SaveReply(session->usrnbr, request.requestId, StoredReply{request.transaction, bodyHash, outcome.body, now});
  };

  if (!spec->writes) {
    auto tx = store_.Begin(false);
    serve(*tx);
    return;
  }
  std::exception_ptr failed;
  store_.Write([&](StoreTransaction& tx) {
    try {
      serve(tx);
    } catch (const TxFailure& f) {
      // A business failure of an idempotent request is kept for its id,
      // so that a retry learns the same outcome; the handler's writes are
      // gone already. A failure before the handler ran (no session, no
      // right) says nothing about the request and is not kept. No reply
      // can have been stored for the id since it was looked for: this
      // transaction holds the write lock.
      failed = std::current_exception();
      if (idempotent && inHandler)
        tx.SaveReply(session->usrnbr, request.requestId, StoredReply{request.transaction, bodyHash, FailureXml(f), now});
    }
  });
  if (sessionEnded) sessions_.Forget(tokenHash);
  if (failed) std::rethrow_exception(failed);
}

void Dispatcher::Housekeeping() {
  try {
    const int64_t now = config_.Now();
    auto tx = store_.Begin(true);
    tx->DeleteSessionsBefore(now);
    sessions_.Purge(now);
    tx->DeleteRepliesBefore(now - std::max<int64_t>(config_.replySeconds, 24 * 3600));
    ForgetLoginFailures(*tx, now);
    tx->Commit();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kvtreasury: housekeeping failed: %s\n", e.what());
  }
}

}  // namespace kvt
