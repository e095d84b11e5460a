#pragma once

#include "core/QLIniPlus.h"
#include "core/QLPropertyVector.h"
#include "core/QLString.h"

// What the common module reaches of its host, all through the system
// command library it was given (CommonInit.h): session values and shared
// tables, the communication library under "Application.QLCom", and the
// resource library of the installation for the words of message codes.
// Texts are GBK.
class TCommonContext {
 public:
  explicit TCommonContext(void* sysCmdHandle) : sysCmd_(sysCmdHandle) {}

  void* SysCmdHandle() const { return sysCmd_; }
  QLString SessionValue(const QLString& key) const;
  // The value of `resultField` in the record of a shared table whose
  // `keyField` is `keyValue`; empty when there is none.
  QLString LookupShared(const QLString& table, const QLString& section, const QLString& keyField,
                        const QLString& keyValue, const QLString& resultField) const;

  // One exchange with the treasury server. Raises TException with the
  // communication library's error text, "Failure to parse package[xml]!"
  // for a reply that is no packet, and the server error form
  // ("%SERVER%" CR LF code CR LF message CR LF detail) for a refusal.
  QLIniPlus Exchange(const QLString& transaction, const QLIniPlus& request) const;
  // Every page of a paged query ("SYCONTRSY" sent back while the server
  // hands one out); the records of `section` of all pages, in order.
  QLPropertyVector QueryAll(const QLString& transaction, QLIniPlus request, const QLString& section) const;

  // The words of a message code ("BLAPI06", "APCHK01  ;p1") in the
  // operator's language; any other text, or a code without words, as it is.
  QLString MessageWords(const QLString& text) const;

 private:
  void* sysCmd_;
};
