#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/TxContext.h"

namespace kvt {

// The operators of this instance's recent sessions, loaded once instead of
// on every request (the operator, his customer, rights and group scope take
// several queries). It never decides alone: each request still reads the
// session row in its own store transaction, with the operator's and the
// customer's status and the store's count of changes to operators,
// customers and rights. A kept entry serves only while that count is the
// one it was loaded under, so a logoff, an expiry, a disabled operator or a
// changed right or group takes effect at once on every instance sharing the
// store. Entries are loaded anew after `maxAgeSeconds` in any case.
class SessionCache {
 public:
  explicit SessionCache(int64_t maxAgeSeconds) : maxAge_(maxAgeSeconds) {}

  // The kept operator of the session `tokenHash` when `record` (the row
  // just read) still matches what was kept and the entry is young enough.
  std::shared_ptr<const SessionInfo> Find(const std::string& tokenHash, const SessionRecord& record, int64_t now);
  void Keep(const std::string& tokenHash, std::shared_ptr<const SessionInfo> info, const SessionRecord& record,
            int64_t now);
  void Forget(const std::string& tokenHash);
  // Drops the entries of expired sessions and those past their age.
  void Purge(int64_t now);

 private:
  struct Entry {
    std::shared_ptr<const SessionInfo> info;
    int64_t expiresAt = 0;
    int64_t accessVersion = 0;
    int64_t loadedAt = 0;
  };
  // Bounds the memory should tokens pile up between two purges.
  static constexpr size_t kMaxEntries = 100000;

  const int64_t maxAge_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace kvt
