#pragma once

#include <stdexcept>
#include <string>

#include "core/QLIniPlus.h"
#include "core/QLString.h"

class TSysCmdClient;

// A refused login or logoff: Text is the server error form
// ("%SERVER%" CR LF code CR LF message CR LF detail) or the communication
// library's own error text, as the module shows such failures.
class TCounterSessionError : public std::runtime_error {
 public:
  explicit TCounterSessionError(const QLString& text) : std::runtime_error(text), Text(text) {}
  QLString Text;
};

// The operator's session: the login transaction "SYUSRLGN" through the
// communication library's login entry (which keeps the session token), and
// the session values the host learns from its reply:
//
//   LoginInfo.UserNbr  USRNBR     LoginInfo.UserName  USRNAM
//   LoginInfo.UserType USRTYP     LoginInfo.UserFlag  USRFLG
//   LoginInfo.LoginName LGNNAM    LoginInfo.IccNbr    ICCNBR
//   LoginInfo.AccDate  ACCDAT     CorpInfo.CltNbr     CLTNBR
//   CorpInfo.CltName   CLTNAM     CorpInfo.CorpType   CLTTYP
//   CorpInfo.RelNbr    RELNBR     CorpInfo.GrpRelNbr  GRPRLN
//   CorpInfo.GrpNbr    GRPNBR     CorpInfo.HeadOffice HEDFLG
//   SrvDateTime / SrvDateTimeTickCount  SRVDTM (system command ordinal 15)
//
// The password is sent in the login request only; it is never kept, shown
// or written anywhere.
class TCounterSession {
 public:
  // `comHandle`: the communication library ("Application.QLCom").
  TCounterSession(void* comHandle, const TSysCmdClient& sysCmd) : com_(comHandle), sysCmd_(sysCmd) {}

  // Logs in (GBK texts); TCounterSessionError when the server refuses or
  // cannot be reached. Returns the login reply.
  QLIniPlus Login(const QLString& user, const QLString& password);
  // Logs off ("SYUSRLGF"); the library forgets the token whatever the
  // server answers. The login values are removed.
  void Logout();
  // Points the communication library at `url` ("URL=..." of its InitCom).
  void SetServer(const std::string& url);

 private:
  QLIniPlus Exchange(int ordinal, const char* transaction, const QLIniPlus& request);

  void* com_;
  const TSysCmdClient& sysCmd_;
};
