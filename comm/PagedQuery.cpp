/*
 * Runs queries whose replies may come in pages. CommQueryAll loops on one transaction and merges
 * each page into the caller's reply section by section. It keeps going while a page carries a
 * continuation record, sending it back as record 0 of that section. CommQuery, CommQuerySection
 * and CommQueryRecord each build on the previous one, narrowing the result to a whole packet, one
 * section, then one record. Each also has a form that takes the module's global TQLCom.
 */
#include "comm/PagedQuery.h"

#include "comm/TQLCom.h"
#include "core/TException.h"
#include "session/ModuleGlobals.h"

const TQLCom& ModuleQLCom() {
  const TQLCom* com = Globals().QLCom;
  if (com == nullptr) throw TException("BLCOM01");
  return *com;
}

void CommQueryAll(const TQLCom& com, const QLString& transactionCode, QLIniPlus request, QLIniPlus& reply,
                  const QLString& continuationSection) {
  // The request is a copy, so rewriting its continuation record never reaches the caller.
  for (;;) {
    QLIniPlus page = com.CommString(transactionCode, request, kQLComExchangeMode);
    QLProperty continuation;
    // The continuation is copied before the loop below moves the page's records out; reading it
    // afterwards would find moved-from records.
    const bool more = page.GetRecord(continuationSection, 0, continuation);
    // Sections are appended, not replaced: reply keeps whatever it held before the call, and a
    // section seen on two pages holds the records of both.
    for (auto& [name, records] : page) {
      QLPropertyVector& gathered = reply[name];
      gathered.insert(gathered.end(), std::make_move_iterator(records.begin()),
                      std::make_move_iterator(records.end()));
    }
    if (!more) return;
    // Overwrites only record 0 of the continuation section; the rest of the request goes out
    // unchanged every time.
    request.SetRecord(continuationSection, continuation, 0);
  }
}

void CommQueryAll(const QLString& transactionCode, QLIniPlus request, QLIniPlus& reply,
                  const QLString& continuationSection) {
  CommQueryAll(ModuleQLCom(), transactionCode, std::move(request), reply, continuationSection);
}

void CommQuery(const TQLCom& com, const QLString& transactionCode, const QLString& requestSection,
               const QLProperty& requestRecord, QLIniPlus& reply) {
  // Unlike CommQueryAll, the reply starts empty here.
  reply.clear();
  QLIniPlus request;
  if (!requestSection.empty()) request.SetRecord(requestSection, requestRecord, 0);
  CommQueryAll(com, transactionCode, std::move(request), reply, kContinuationSection);
}

void CommQuery(const QLString& transactionCode, const QLString& requestSection, const QLProperty& requestRecord,
               QLIniPlus& reply) {
  CommQuery(ModuleQLCom(), transactionCode, requestSection, requestRecord, reply);
}

void CommQuerySection(const TQLCom& com, const QLString& transactionCode, const QLString& requestSection,
                      const QLString& replySection, const QLProperty& requestRecord, QLPropertyVector& records) {
  records.clear();
  QLIniPlus reply;
  CommQuery(com, transactionCode, requestSection, requestRecord, reply);
  // The query is still sent for an empty section name; only its result is discarded.
  if (replySection.empty()) return;
  auto it = reply.find(replySection);
  // The section is moved out of the local reply; a missing one leaves records empty.
  if (it != reply.end()) records = std::move(it->second);
}

void CommQuerySection(const QLString& transactionCode, const QLString& requestSection,
                      const QLString& replySection, const QLProperty& requestRecord, QLPropertyVector& records) {
  CommQuerySection(ModuleQLCom(), transactionCode, requestSection, replySection, requestRecord, records);
}

void CommQueryRecord(const TQLCom& com, const QLString& transactionCode, const QLString& requestSection,
                     const QLString& replySection, const QLProperty& requestRecord, QLProperty& record) {
  record.clear();
  QLPropertyVector records;
  CommQuerySection(com, transactionCode, requestSection, replySection, requestRecord, records);
  // Later records and other pages' records of the section are dropped.
  if (!replySection.empty() && !records.empty()) record = std::move(records.front());
}

void CommQueryRecord(const QLString& transactionCode, const QLString& requestSection, const QLString& replySection,
                     const QLProperty& requestRecord, QLProperty& record) {
  CommQueryRecord(ModuleQLCom(), transactionCode, requestSection, replySection, requestRecord, record);
}
