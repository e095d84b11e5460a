#pragma once

#include "core/QLIniPlus.h"
#include "core/QLPropertyVector.h"
#include "core/QLString.h"

class TQLCom;

// The continuation section of paged replies: a page that has a record in it
// is followed by another; the record goes back to the server unchanged with
// the next request.
inline constexpr const char* kContinuationSection = "SYCONTRSY";

// Queries whose reply may come in pages. Each raises whatever the exchange
// raises; pages gathered before a failing page stay in the output. The forms
// without a TQLCom use the module's (Globals().QLCom) and raise
// TException("BLCOM01") before the module has one.

// Sends `request`, appends every section of each page after the records
// already gathered under the same name (so "SYCOMRETZ" and the continuation
// section hold one record per page), and repeats with the page's
// continuation record copied into record 0 of `continuationSection` of the
// request until a page has none. There is no page limit.
void CommQueryAll(const TQLCom& com, const QLString& transactionCode, QLIniPlus request, QLIniPlus& reply,
                  const QLString& continuationSection);
void CommQueryAll(const QLString& transactionCode, QLIniPlus request, QLIniPlus& reply,
                  const QLString& continuationSection);

// Clears `reply` and queries with `requestRecord` as record 0 of
// `requestSection` (no section when its name is empty).
void CommQuery(const TQLCom& com, const QLString& transactionCode, const QLString& requestSection,
               const QLProperty& requestRecord, QLIniPlus& reply);
void CommQuery(const QLString& transactionCode, const QLString& requestSection, const QLProperty& requestRecord,
               QLIniPlus& reply);

// The records of `replySection` over all pages; empty when the name is
// empty or the reply lacks the section.
void CommQuerySection(const TQLCom& com, const QLString& transactionCode, const QLString& requestSection,
                      const QLString& replySection, const QLProperty& requestRecord, QLPropertyVector& records);
void CommQuerySection(const QLString& transactionCode, const QLString& requestSection,
                      const QLString& replySection, const QLProperty& requestRecord, QLPropertyVector& records);

// The first record of `replySection`; empty when there is none.
void CommQueryRecord(const TQLCom& com, const QLString& transactionCode, const QLString& requestSection,
                     const QLString& replySection, const QLProperty& requestRecord, QLProperty& record);
void CommQueryRecord(const QLString& transactionCode, const QLString& requestSection, const QLString& replySection,
                     const QLProperty& requestRecord, QLProperty& record);

// The module's communication object; raises TException("BLCOM01") when
// InitModule has not built it.
const TQLCom& ModuleQLCom();
