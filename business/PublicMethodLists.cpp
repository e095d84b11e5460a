// PublicMethod: the process-wide reference lists and the single-value query.
#include <array>
#include <mutex>

#include "business/PublicMethod.h"
#include "comm/PagedQuery.h"
#include "core/TException.h"

namespace {

struct TReferenceList {
  const char* Transaction;
  const char* Section;
  const char* Key;
  const char* Value;
};

// initCountry, CountryMap, initCurrency.
constexpr std::array<TReferenceList, 3> kLists{{
    {"SYCNRLST", "SYCNRDTAY", "CNRCD2", "ENGNAM"},
    {"SYCNRLST", "SYCNRDTAY", "CNRCOD", "CNRCD2"},
    {"SYCCYLST", "SYCCYDTAY", "CCYNBR", "CCYNAM"},
}};

// Windows run on one thread, but the payee look-up worker may ask too.
std::mutex& ListsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::array<QLProperty, kLists.size()>& Lists() {
  static std::array<QLProperty, kLists.size()> lists;
  return lists;
}

}  // namespace

QLProperty PublicMethod::ReferenceMap(int which) {
  {
    std::lock_guard<std::mutex> lock(ListsMutex());
    if (!Lists()[which].empty()) return Lists()[which];
  }
  // Queried without the lock held: an exchange may take long, and two
  // callers filling the same list at once store the same answer.
  const TReferenceList& list = kLists[which];
  QLPropertyVector records;
  CommQuerySection(Com(), list.Transaction, QLString(), list.Section, QLProperty(), records);
  QLProperty map;
  for (const QLProperty& record : records) map[record.GetValue(list.Key)] = record.GetValue(list.Value);
  std::lock_guard<std::mutex> lock(ListsMutex());
  // An empty answer is not kept, so the next call asks again.
  if (Lists()[which].empty()) Lists()[which] = map;
  return Lists()[which];
}

QLProperty PublicMethod::initCountry() { return ReferenceMap(0); }
QLProperty PublicMethod::CountryMap() { return ReferenceMap(1); }
QLProperty PublicMethod::initCurrency() { return ReferenceMap(2); }

void PublicMethod::ClearReferenceMaps() {
  std::lock_guard<std::mutex> lock(ListsMutex());
  for (QLProperty& list : Lists()) list.clear();
}

void PublicMethod::QuerySingleProp(const QLString& transaction, const QLString& section, const QLProperty& record,
                                   const QLString& key, QLString& out) {
  QLIniPlus reply;
  CommQuery(Com(), transaction, section, record, reply);
  const QLString error = reply.GetValue("RETURN", "ERRMSG");
  if (!error.empty()) throw TException(error);
  out = reply.GetValue("RETURN", key);
}
