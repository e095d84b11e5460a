/*
 * Runs the login and logoff transactions through entries of the communication library, looked up
 * by ordinal on each call. Exchange sends the request as XML and frees the library's reply block.
 * It then parses the reply and turns a failed call, an unparsable reply or a result code other
 * than "0000000" into TCounterSessionError. Login copies the reply fields named in kLoginValues
 * into system command values, and Logout deletes those same keys.
 */
#include "host/CounterSession.h"

#include <cstring>

#include "contracts/QLComContract.h"
#include "core/TException.h"
#include "hostlibs/sysc/SysCmdClient.h"
#include "platform/Library.h"

namespace {

// The session key for each login reply field; Login and Logout both walk it, so they set and
// delete the same keys.
const struct {
  const char* Key;
  const char* Field;
} kLoginValues[] = {
    {"LoginInfo.UserNbr", "USRNBR"},   {"LoginInfo.UserName", "USRNAM"}, {"LoginInfo.UserType", "USRTYP"},
    {"LoginInfo.UserFlag", "USRFLG"},  {"LoginInfo.LoginName", "LGNNAM"}, {"LoginInfo.IccNbr", "ICCNBR"},
    {"LoginInfo.AccDate", "ACCDAT"},   {"CorpInfo.CltNbr", "CLTNBR"},    {"CorpInfo.CltName", "CLTNAM"},
    {"CorpInfo.CorpType", "CLTTYP"},   {"CorpInfo.RelNbr", "RELNBR"},    {"CorpInfo.GrpRelNbr", "GRPRLN"},
    {"CorpInfo.GrpNbr", "GRPNBR"},     {"CorpInfo.HeadOffice", "HEDFLG"},
};

// The server error form: the marker, then code, message and detail, each after CR LF.
QLString ServerErrorText(const QLIniPlus& reply) {
  return "%SERVER%\r\n" + reply.GetValue("SYCOMRETZ", "ERRCOD") + "\r\n" + reply.GetValue("SYCOMRETZ", "ERRMSG") +
         "\r\n" + reply.GetValue("SYCOMRETZ", "ERRDTL");
}

}  // namespace

QLIniPlus TCounterSession::Exchange(int ordinal, const char* transaction, const QLIniPlus& request) {
  auto exchange = reinterpret_cast<QLComExchangeFn>(GetProcAddressByOrdinal(com_, ordinal));
  auto freeBlock = reinterpret_cast<QLComFreeBlockFn>(GetProcAddressByOrdinal(com_, kQLComFreeBlock));
  if (exchange == nullptr || freeBlock == nullptr) throw TCounterSessionError("BLCOM01");
  char* block = nullptr;
  int length = 0;
  char err[kQLComErrorTextSize] = {};
  const QLString text = request.ToXml();
  bool ok = exchange(transaction, text.c_str(), kQLComExchangeMode, &block, &length, err);
  QLString answer = block != nullptr ? QLString(block, static_cast<size_t>(length)) : QLString();
  // Freed before the result is checked, so a refused exchange also releases the library's block;
  // its text is already copied.
  freeBlock(block);
  if (!ok) throw TCounterSessionError(err);
  QLIniPlus reply;
  try {
    reply.FromXml(answer);
  } catch (const TException&) {
    throw TCounterSessionError("Failure to parse package[xml]!");
  }
  // Any code other than exactly seven zeros is a refusal, and the thrown text carries the server's
  // code, message and detail.
  if (reply.GetValue("SYCOMRETZ", "ERRCOD") != "0000000") throw TCounterSessionError(ServerErrorText(reply));
  return reply;
}

QLIniPlus TCounterSession::Login(const QLString& user, const QLString& password) {
  QLIniPlus request;
  request.SetValue("SYUSRLGNX", "USRNBR", user, 0);
  request.SetValue("SYUSRLGNX", "USRPWD", password, 0);
  QLIniPlus reply = Exchange(kQLComCommLogin, "SYUSRLGN", request);
  // Each key is set from the reply, even when that field comes back empty.
  for (const auto& value : kLoginValues) sysCmd_.SetValue(value.Key, reply.GetValue("SYUSRLGNZ", value.Field));
  const QLString serverTime = reply.GetValue("SYUSRLGNZ", "SRVDTM");
  if (!serverTime.empty()) sysCmd_.SetServerTime(serverTime);
  return reply;
}

void TCounterSession::Logout() {
  // The values are deleted before the exchange, so they are gone even when the logoff throws.
  for (const auto& value : kLoginValues) sysCmd_.DeleteValue(value.Key);
  Exchange(kQLComCommLogoff, "SYUSRLGF", QLIniPlus());
}

void TCounterSession::SetServer(const std::string& url) {
  auto initCom = reinterpret_cast<QLComInitComFn>(GetProcAddressByOrdinal(com_, kQLComInitCom));
  if (initCom == nullptr) throw TCounterSessionError("BLCOM01");
  char err[kQLComErrorTextSize] = {};
  // The library fills `err` with its reason when it refuses the URL.
  if (!initCom(com_, false, ("URL=" + url).c_str(), err)) throw TCounterSessionError(err);
}
