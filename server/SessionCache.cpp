/*
 * Keeps loaded operator sessions in a map keyed by token hash, guarded by one mutex. Find serves
 * an entry only while the session row just read still agrees with it, Keep stores an entry, Forget
 * drops one, and Purge sweeps the stale ones. With a maximum age of zero or less, Find and Keep do
 * nothing.
 */
#include "server/SessionCache.h"

namespace kvt {

std::shared_ptr<const SessionInfo> SessionCache::Find(const std::string& tokenHash, const SessionRecord& record,
                                                      int64_t now) {
  if (maxAge_ <= 0) return nullptr;
  std::lock_guard lock(mutex_);
  auto it = entries_.find(tokenHash);
  if (it == entries_.end()) return nullptr;
  const Entry& e = it->second;
  // Any mismatch drops the entry so the caller reloads and keeps it anew. This includes a clock
  // that went backwards, where now is before loadedAt.
  if (e.info->usrnbr != record.usrnbr || e.expiresAt != record.expiresAt ||
      e.accessVersion != record.accessVersion || now >= e.expiresAt ||
      now - e.loadedAt >= maxAge_ || now < e.loadedAt) {
    entries_.erase(it);
    return nullptr;
  }
  return e.info;
}

void SessionCache::Keep(const std::string& tokenHash, std::shared_ptr<const SessionInfo> info,
                        const SessionRecord& record, int64_t now) {
  if (maxAge_ <= 0) return;
  std::lock_guard lock(mutex_);
  // At the cap the whole map is cleared rather than choosing entries to evict; the cost is
  // reloads, not wrong answers.
  if (entries_.size() >= kMaxEntries) entries_.clear();
  entries_[tokenHash] = Entry{std::move(info), record.expiresAt, record.accessVersion, now};
}

void SessionCache::Forget(const std::string& tokenHash) {
  std::lock_guard lock(mutex_);
  entries_.erase(tokenHash);
}

void SessionCache::Purge(int64_t now) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const auto& item) {
    return now >= item.second.expiresAt || now - item.second.loadedAt >= maxAge_;
  });
}

}  // namespace kvt
