/*
 * Keeps session values, shared tables, handles and window procedures in ordered maps behind one
 * mutex. Most methods hold the lock for their whole body. SendMessage copies the procedure under
 * the lock and calls it afterwards, and LoadInstallConfig reads and parses unlocked, taking the
 * lock only to merge. Prefix operations walk from lower_bound while the keys keep the prefix.
 */
#include "hostlibs/sysc/SysCmdStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/CodePage.h"

// An absent key returns false and leaves `value` as it was.
bool TSysCmdStore::GetValue(const QLString& key, QLString& value) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  value = it->second;
  return true;
}

bool TSysCmdStore::HasValue(const QLString& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_.count(key) != 0;
}

bool TSysCmdStore::SetValue(const QLString& key, const QLString& value) {
  if (key.empty()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = value;
  return true;
}

void TSysCmdStore::DeleteValue(const QLString& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_.erase(key);
}

void TSysCmdStore::ClearValues(const QLString& prefix) {
  std::lock_guard<std::mutex> lock(mutex_);
  // erase returns the next iterator, which keeps the walk valid while entries are removed.
  for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.starts_with(prefix);)
    it = values_.erase(it);
}

QLString TSysCmdStore::ListValues(const QLString& prefix) const {
  std::lock_guard<std::mutex> lock(mutex_);
  QLPropertyVector lines;
  for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.starts_with(prefix); ++it) {
    QLProperty record;
    // Each value becomes a one-field record keyed by its own key.
    record[it->first] = it->second;
    lines.push_back(std::move(record));
  }
  return lines.ToString();
}

QLIniPlus TSysCmdStore::GetTable(const QLString& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tables_.find(name);
  // Returns a copy taken while the lock is held.
  return it == tables_.end() ? QLIniPlus() : it->second;
}

bool TSysCmdStore::HasTable(const QLString& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tables_.count(name) != 0;
}

void TSysCmdStore::SetTable(const QLString& name, const QLIniPlus& packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  tables_[name] = packet;
}

QLPropertyVector TSysCmdStore::GetSection(const QLString& name, const QLString& section) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tables_.find(name);
  return it == tables_.end() ? QLPropertyVector() : it->second.GetSection(section);
}

void TSysCmdStore::SetSection(const QLString& name, const QLString& section, const QLPropertyVector& records) {
  std::lock_guard<std::mutex> lock(mutex_);
  // operator[] first creates an empty table when none exists, then sets just this one section.
  tables_[name].SetSection(section, records);
}

QLString TSysCmdStore::LookupShared(const QLString& name, const QLString& section, const QLString& keyField,
                                    const QLString& keyValue, const QLString& resultField) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto table = tables_.find(name);
  if (table == tables_.end()) return {};
  auto records = table->second.find(section);
  if (records == table->second.end()) return {};
  // The first record in section order whose keyField equals keyValue supplies resultField. A
  // missing table, section or match gives an empty text.
  for (const QLProperty& record : records->second) {
    auto key = record.find(keyField);
    if (key != record.end() && key->second == keyValue) return record.GetValue(resultField);
  }
  return {};
}

QLString TSysCmdStore::ListTables() const {
  std::lock_guard<std::mutex> lock(mutex_);
  QLString out;
  // Names come in key order, each followed by CR LF; the result is empty when there are no tables.
  for (const auto& entry : tables_) out += entry.first + "\r\n";
  return out;
}

void* TSysCmdStore::GetHandle(const QLString& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = handles_.find(key);
  return it == handles_.end() ? nullptr : it->second;
}

bool TSysCmdStore::RegisterHandle(const QLString& key, void* handle) {
  if (key.empty()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // A null handle removes the key instead of storing null.
  if (handle == nullptr)
    handles_.erase(key);
  else
    handles_[key] = handle;
  return true;
}

bool TSysCmdStore::RegisterWindowProc(void* hwnd, QLWindowProc proc, void* context) {
  if (hwnd == nullptr) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (proc == nullptr)
    windowProcs_.erase(hwnd);
  else
    windowProcs_[hwnd] = TWindowProc{proc, context};
  return true;
}

intptr_t TSysCmdStore::SendMessage(void* hwnd, unsigned message, uintptr_t wParam, intptr_t lParam) const {
  TWindowProc target;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windowProcs_.find(hwnd);
    if (it == windowProcs_.end()) return 0;
    target = it->second;
  }
  // std::mutex is not recursive, so holding it through this call would deadlock a procedure that
  // calls back into the store. Because the procedure was copied, unregistering the window during
  // the call does not affect the call in progress.
  return target.Proc(target.Context, hwnd, message, wParam, lParam);
}

namespace {

// Trims spaces and tabs at both ends, and a CR at the end.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool TSysCmdStore::LoadInstallConfig(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the installation configuration " + path;
    return false;
  }
  std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.erase(0, 3);
  std::string text;
  std::string why;
  // The whole file is converted to GBK before parsing, so stored names and values are GBK. A
  // conversion failure rejects the file.
  if (!ConvertCodePage(utf8, CodePage::Utf8, CodePage::Gbk, text, why)) {
    error = path + ": " + why;
    return false;
  }

  std::map<QLString, QLString, QLStringLess> loaded;
  QLString group;
  size_t lineStart = 0;
  int lineNumber = 0;
  // `<=` keeps a last line that has no newline. For "a=1" plus a newline (size 4), the first pass
  // reads "a=1" and sets lineStart to 4. The second pass finds no newline, reads an empty line and
  // skips it, and lineStart 5 ends the loop.
  while (lineStart <= text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    std::string_view line = TrimBlanks(std::string_view(text).substr(lineStart, lineEnd - lineStart));
    lineStart = lineEnd + 1;
    ++lineNumber;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // Needs a closing ']' and at least one character between the brackets, so "[]" fails. "[ ]"
      // passes, and its empty group makes later names bare.
      if (line.back() != ']' || line.size() < 3) {
        error = path + ":" + std::to_string(lineNumber) + ": a group header is \"[Name]\"";
        return false;
      }
      group = QLString(TrimBlanks(line.substr(1, line.size() - 2)));
      continue;
    }
    size_t equals = line.find('=');
    // A line without '=' or with an empty name fails; an empty value is allowed.
    std::string_view name = equals == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(0, equals));
    if (name.empty()) {
      error = path + ":" + std::to_string(lineNumber) + ": expected Name=Value";
      return false;
    }
    // Under "[Db]", "Host = x" becomes key "Db.Host" with value "x". A repeated key keeps its last
    // value.
    QLString key = group.empty() ? QLString(name) : group + "." + QLString(name);
    loaded[key] = QLString(TrimBlanks(line.substr(equals + 1)));
  }

  std::lock_guard<std::mutex> lock(mutex_);
  // Merges rather than replaces: loaded keys overwrite, and all other stored values stay.
  for (auto& entry : loaded) values_[entry.first] = std::move(entry.second);
  return true;
}

std::string TSysCmdStore::DefaultInstallConfigPath() {
  const char* explicitPath = std::getenv("KV_INSTALL_CONFIG");
  if (explicitPath != nullptr && *explicitPath != '\0') return explicitPath;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME counts only when it is absolute. When HOME is unset or empty, the user's
  // password entry gives the home instead.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/kvpayment/install.ini";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    passwd* entry = getpwuid(getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  if (home == nullptr || *home == '\0') return {};
  return std::string(home) + "/.config/kvpayment/install.ini";
}

bool TSysCmdStore::SetServerTime(const QLString& dateTime, uint32_t tickCount) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_["SrvDateTime"] = dateTime;
  // Both keys are written under one lock, so no reader sees one without the other. The tick count
  // is stored as text through FromInt.
  values_["SrvDateTimeTickCount"] = QLString::FromInt(tickCount);
  return true;
}
