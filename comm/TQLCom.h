#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "contracts/QLComContract.h"
#include "core/TException.h"
#include "core/QLIniPlus.h"
#include "core/QLString.h"

// What TQLCom asks of its surroundings. Empty members take the module's
// own: the host's session values (session/Session.h) and the system clock.
struct TQLComHooks {
  // A system property such as "BaseInfo.VersionID", read at every request.
  std::function<QLString(const QLString& key)> Property;
  // The local time used by the error-packet log.
  std::function<std::time_t()> Clock;
};

// The failure of an exchange that got no reply at all (the library could
// not reach the server, or the reply never came): a submission may or may
// not have been done. A TException like every other for whoever shows it.
class TNoReply : public TException {
 public:
  using TException::TException;
};

// The module's one communication object: it stamps each request with the
// system section "SYCOMREQX", hands its XML form to the host's
// communication library (contracts/QLComContract.h) with the transaction code,
// converts between Big5 and GB when the operator works in traditional
// Chinese, and parses and checks the reply. A failed exchange raises
// TException: the library's error text, "Failure to parse package[xml]!"
// (the reply is kept in the error-packet log), "BLCOM02", or the server
// error text "%SERVER%" CR LF code CR LF message CR LF detail.
//
// Nothing changes after construction and no lock is taken: the window
// thread and the payee look-up worker (after InitThreadGlobalData) share
// one object. The library handle stays owned by the host.
class TQLCom {
 public:
  // Resolves the seventeen entries; raises TException("BLCOM01") when the
  // handle is null or any entry is missing.
  TQLCom(void* libraryHandle, QLString applicationName, TQLComHooks hooks = {});
  virtual ~TQLCom();
  TQLCom(const TQLCom&) = delete;
  TQLCom& operator=(const TQLCom&) = delete;

  const QLString& ApplicationName() const { return applicationName_; }

  // The exchange of every business window: the caller's packet is copied,
  // stamped and sent; the whole reply packet comes back.
  QLIniPlus CommString(const QLString& transactionCode, QLIniPlus requestPacket, int mode) const;
  // The same, sent under `requestId` (8 to 64 letters, digits or "-"), so
  // that a resend of a submission whose outcome stayed unknown gets the
  // first outcome from the server. Raises TNoReply when no reply came.
  QLIniPlus CommString(const QLString& transactionCode, QLIniPlus requestPacket, int mode,
                       const QLString& requestId) const;
  // The same for a request already in its text form, which is not stamped;
  // under Big5 the text is converted to GB in place.
  QLIniPlus CommString(const QLString& transactionCode, QLString& requestText, int mode) const;
  QLIniPlus CommLogin(const QLString& transactionCode, QLIniPlus requestPacket, int mode) const;
  QLIniPlus CommCertLogin(const QLString& transactionCode, QLIniPlus requestPacket, int mode) const;
  QLIniPlus CommLogoff(const QLString& transactionCode, QLIniPlus requestPacket, int mode) const;
  // The second text travels with its byte length and may hold any byte.
  QLIniPlus CommCheckUser(const QLString& firstText, const QLString& secondText, const QLString& transactionCode,
                          QLIniPlus requestPacket, int mode) const;
  QLIniPlus CommCertLoginNew(const QLString& firstText, const QLString& secondText,
                             const QLString& transactionCode, QLIniPlus requestPacket, int mode) const;

  // Adds "SYCOMREQX" (APPNAM, GRPIDT, CLTVER, NCTFLG); a packet that
  // already holds it is refused.
  void ProcessReqPkg(QLIniPlus& requestPacket) const;
  // Parses and checks a reply text (already in the operator's character set).
  QLIniPlus ProcessResult(const QLString& transactionCode, const QLString& requestText,
                          const QLString& replyText) const;

  // Each raises TException with the library's error text when it fails.
  void InitCom(void* handle, bool flag, const QLString& text) const;
  void DownloadProp() const;
  void InitThreadGlobalData(uint32_t value) const;
  void TestCom(const QLString& text) const;
  void GetFile(const QLString& fileName, QLString& content) const;
  // Returns the attachment number the server gave the file.
  QLString UploadAttachFile(const QLString& fileName, const QLString& content) const;
  void DownloadAttachFile(const QLString& attachmentNumber, QLString& content, QLString& second) const;

  int Release() const;
  // The library's description of its connection, read as a record line.
  void GetComInfo(QLProperty& record) const;
  // The library's extension call; `reply` receives its block, if any.
  int RequestExt(bool flag, int value, const QLString& text1, const QLString& text2, const QLString& text3,
                 const QLString& text4, const QLString& text5, const QLString& text6, QLString& reply) const;

  // The error-packet log: <LocalFile.RootDir>/logs/errPgk/<CODE>_<yyyymmddhhmmss>.log,
  // where <CODE> keeps only the ASCII letters and digits of the transaction
  // code, so no code can name a file outside the log folder.
  QLString getLogFileName(const QLString& transactionCode) const;
  // Appends "[yyyy-mm-dd hh:mm:ss][INFO]" + reply + CR LF; the folder is
  // created; a failure to write is ignored.
  void logRequestMsg(const QLString& replyText, const QLString& transactionCode) const;
  // A debugging trace: the XML text, "GB2312" renamed "ISO-8859-1", written
  // to <temporary folder>/log/<name>.xml when that folder exists.
  static void AddTransXmlLog(const QLString& xmlText, const QLString& name);

 private:
  enum class Entry { CommString, CommLogin, CommCertLogin, CommLogoff, CommCheckUser, CommCertLoginNew };
  QLIniPlus Exchange(Entry entry, const QLString& transactionCode, QLString& requestText, int mode,
                     const QLString& firstText, const QLString& secondText) const;
  QLIniPlus ExchangePacket(Entry entry, const QLString& transactionCode, QLIniPlus& requestPacket, int mode,
                           const QLString& firstText = QLString(), const QLString& secondText = QLString()) const;
  QLString Property(const QLString& key) const;
  std::time_t Now() const;
  QLString LogFileName(const QLString& transactionCode, const std::tm& localTime) const;
  // Copies a block of the library and hands it back through ordinal 4.
  QLString TakeBlock(char* block, int length) const;

  QLComInitComFn initCom_ = nullptr;
  QLComReleaseFn release_ = nullptr;
  QLComExchangeFn commString_ = nullptr;
  QLComFreeBlockFn freeBlock_ = nullptr;
  QLComExchangeFn commLogin_ = nullptr;
  QLComExchangeFn commCertLogin_ = nullptr;
  QLComExchangeFn commLogoff_ = nullptr;
  QLComDownloadAttachFileFn downloadAttachFile_ = nullptr;
  QLComUploadAttachFileFn uploadAttachFile_ = nullptr;
  QLComGetFileFn getFile_ = nullptr;
  QLComDownloadPropFn downloadProp_ = nullptr;
  QLComCommCheckUserFn commCheckUser_ = nullptr;
  QLComInitThreadGlobalDataFn initThreadGlobalData_ = nullptr;
  QLComRequestExtFn requestExt_ = nullptr;
  QLComGetComInfoFn getComInfo_ = nullptr;
  QLComTestComFn testCom_ = nullptr;
  QLComCommCertLoginNewFn commCertLoginNew_ = nullptr;
  QLString applicationName_;
  TQLComHooks hooks_;
};
