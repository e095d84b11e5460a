/*
 * Keeps registry keys and values in an INI-like text file: a [name] line opens each key and
 * name=value lines follow, with names matched without regard to ASCII case. Reads parse the whole
 * file afresh on every call and change nothing. Writes take an exclusive lock file beside the
 * registry, reread the file, apply the change to one key, serialise the whole store and swap it in
 * through a temporary file and a rename. The free functions find the file through RegistryPath on
 * every call.
 */
#include "platform/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct TRegValue {
  QLString Name;
  QLString Value;
};

// Keys and values keep the order they were first met, and Serialize writes them back in that
// order.
struct TRegKey {
  QLString Name;
  std::vector<TRegValue> Values;
};

using TRegStore = std::vector<TRegKey>;

// Registry names ignore the case of ASCII letters; UpperCase leaves the
// second byte of a GBK character alone.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && QLString(a).UpperCase() == QLString(b).UpperCase();
}

// A linear search in which the first key whose name matches without regard to case wins.
TRegKey* FindKey(TRegStore& store, std::string_view key) {
  for (TRegKey& entry : store)
    if (SameName(entry.Name, key)) return &entry;
  return nullptr;
}

// A matching value in any case is overwritten and keeps its first spelling; otherwise the value is
// appended.
void SetValue(TRegKey& key, std::string_view name, std::string_view value) {
  for (TRegValue& entry : key.Values) {
    if (SameName(entry.Name, name)) {
      entry.Value = QLString(value);
      return;
    }
  }
  key.Values.push_back({QLString(name), QLString(value)});
}

enum class Field { Key, Name, Value };

// Escapes what would break the line structure or be lost to trimming. Only
// bytes below 0x40 are escaped, which never occur as the second byte of a
// GBK character, so no character is split.
void AppendEscaped(std::string& out, std::string_view text, Field field) {
  // For example, the name " a=b" is written %20a%3Db, while the value a=b stays as it is, because
  // Parse splits each line at its first '='.
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // atEnd covers the first and last byte, the places where TrimBlanks would strip a space on
    // reading.
    bool atEnd = i == 0 || i + 1 == text.size();
    // Names also escape '=', which would end them early, and a leading '[', ';' or '#', which
    // would make the line read as a header or comment.
    bool escape = c < 0x20 || c == '%' || (atEnd && c == ' ') ||
                  (field == Field::Name && (c == '=' || (i == 0 && (c == '[' || c == ';' || c == '#'))));
    if (escape) {
      // Each escaped byte becomes three characters; a tab (0x09) is written %09.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += static_cast<char>(c);
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

QLString Unescape(std::string_view text) {
  QLString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Hex digits are accepted in either case, though AppendEscaped writes only upper case.
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];  // a "%" not followed by two hex digits stands for itself
    }
  }
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  // Only spaces and tabs count as blanks; an all-blank line gives an empty view.
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// Lines end at LF with an optional CR before it; blanks around lines, names and values are trimmed
// before unescaping, so escaped spaces survive.
TRegStore Parse(std::string_view text) {
  TRegStore store;
  TRegKey* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(pos, end - pos);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimBlanks(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    // A header needs both a leading '[' and a trailing ']'; a repeated header, in any case,
    // continues the earlier key instead of making a second one.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      QLString name = Unescape(line.substr(1, line.size() - 2));
      current = FindKey(store, name);
      if (current == nullptr) current = &store.emplace_back(TRegKey{name, {}});
      continue;
    }
    size_t eq = line.find('=');
    // Lines before the first header and lines without '=' are dropped; a later duplicate name
    // overwrites the earlier one through SetValue.
    if (current == nullptr || eq == std::string_view::npos) continue;  // not a value line
    SetValue(*current, Unescape(TrimBlanks(line.substr(0, eq))), Unescape(TrimBlanks(line.substr(eq + 1))));
  }
  return store;
}

std::string Serialize(const TRegStore& store) {
  // The header comment is written anew each time; comments read from the file are not kept.
  std::string out = "; KVPayment registry (values are GBK; see docs/platform.md)\n";
  for (const TRegKey& key : store) {
    out += '[';
    AppendEscaped(out, key.Name, Field::Key);
    out += "]\n";
    for (const TRegValue& value : key.Values) {
      AppendEscaped(out, value.Name, Field::Name);
      out += '=';
      AppendEscaped(out, value.Value, Field::Value);
      out += '\n';
    }
  }
  return out;
}

// False when the file is absent or cannot be read.
bool LoadStore(const std::string& path, TRegStore& store) {
  // An empty path counts as an absent file.
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  store = Parse(text.str());
  return true;
}

std::string SystemError(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// Loops because write may store fewer bytes than asked; EINTR retries, and a zero-byte write
// counts as failure so the loop cannot spin.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Serialises writers of one file across threads and processes for as long
// as it lives.
class TWriteLock {
 public:
  explicit TWriteLock(const std::string& path) {
    // The lock sits on a separate .lock file because the registry itself is replaced by rename,
    // and a lock on the old file would not bind the next writer.
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      error_ = SystemError("cannot open lock file " + path + ".lock", errno);
      return;
    }
    int rc;
    // flock waits until no other holder remains; EINTR only restarts the wait.
    while ((rc = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
      error_ = SystemError("cannot lock " + path + ".lock", errno);
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~TWriteLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  TWriteLock(const TWriteLock&) = delete;
  TWriteLock& operator=(const TWriteLock&) = delete;

  bool Held() const { return fd_ >= 0; }
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

// Replaces the file at `path` by `text` in one step.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& error) {
  // The temporary file lies in the same folder, so the rename stays on one file system and
  // replaces the file in one step.
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = SystemError("cannot create a temporary file beside " + path, errno);
    return false;
  }
  // Keep the permissions of the file being replaced; a new one is readable
  // by all, like the rest of the configuration.
  struct stat existing {};
  mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  // The data is flushed to disk before the rename, so the name never points at a partly written
  // file.
  bool ok = WriteAll(fd, text) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  int writeErrno = errno;
  // close runs even after a failed write, and a failing close also fails the whole step.
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
    // Make the rename itself durable.
    std::string dir = std::filesystem::path(path).parent_path().string();
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      ::fsync(dirFd);
      ::close(dirFd);
    }
    return true;
  }
  // On any failure the temporary file is removed and the registry stays as it was.
  error = SystemError("cannot write " + path, ok ? errno : writeErrno);
  ::unlink(temp.c_str());
  return false;
}

// A registry file reached through a symbolic link is replaced where it
// lies, not by cutting the link.
std::string ResolveLink(const std::string& path) {
  // When resolving fails, the link path itself is used and the rename replaces the link.
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    auto target = std::filesystem::weakly_canonical(path, ec);
    if (!ec) return target.string();
  }
  return path;
}

// The change runs on a store read freshly under the lock, so writers changing different values do
// not lose each other's changes.
template <typename Change>
bool Update(const std::string& registryPath, std::string_view key, std::string* error, Change change) {
  std::string ignored;
  // A null error is allowed; the reason then goes to a local and is dropped.
  std::string& reason = error != nullptr ? *error : ignored;
  if (key.empty()) {
    reason = "registry key is empty";
    return false;
  }
  if (registryPath.empty()) {
    reason = "no registry file: neither KV_REGISTRY nor a home folder is known";
    return false;
  }
  std::string path = ResolveLink(registryPath);
  std::error_code ec;
  auto dir = std::filesystem::path(path).parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  if (ec) {
    reason = "cannot create folder " + dir.string() + ": " + ec.message();
    return false;
  }
  TWriteLock lock(path);
  if (!lock.Held()) {
    reason = lock.Error();
    return false;
  }
  TRegStore store;
  // A missing file is an empty store that the write creates; a file that exists but cannot be read
  // fails the write instead of being overwritten with only the new key.
  if (!LoadStore(path, store) && std::filesystem::exists(path, ec)) {
    reason = "cannot read " + path;
    return false;
  }
  TRegKey* entry = FindKey(store, key);
  // A new key is appended and so ends up last in the file.
  if (entry == nullptr) entry = &store.emplace_back(TRegKey{QLString(key), {}});
  change(*entry);
  return ReplaceFile(path, Serialize(store), reason);
}

// HOME wins when set and not empty; otherwise the password entry of the real user id is asked, and
// an empty string means neither knew a home folder.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  struct passwd entry {};
  struct passwd* result = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr)
    return result->pw_dir;
  return {};
}

}  // namespace

// Each read parses the whole file again; false when it cannot be read or the key or name is
// missing, with value left untouched.
bool TRegistry::Read(std::string_view key, std::string_view name, QLString& value) const {
  TRegStore store;
  if (!LoadStore(path_, store)) return false;
  const TRegKey* entry = FindKey(store, key);
  if (entry == nullptr) return false;
  for (const TRegValue& v : entry->Values) {
    if (SameName(v.Name, name)) {
      value = v.Value;
      return true;
    }
  }
  return false;
}

bool TRegistry::ReadKey(std::string_view key, QLProperty& values) const {
  TRegStore store;
  if (!LoadStore(path_, store)) return false;
  const TRegKey* entry = FindKey(store, key);
  if (entry == nullptr) return false;
  // values is cleared only once the key is found, so on false it keeps what the caller had.
  values.clear();
  for (const TRegValue& v : entry->Values) values.insert_or_assign(v.Name, v.Value);
  return true;
}

bool TRegistry::Write(std::string_view key, std::string_view name, std::string_view value,
                      std::string* error) const {
  return Update(path_, key, error, [&](TRegKey& entry) { SetValue(entry, name, value); });
}

// The values are merged into the key: names not given keep their old values and none are removed.
bool TRegistry::WriteKey(std::string_view key, const QLProperty& values, std::string* error) const {
  return Update(path_, key, error, [&](TRegKey& entry) {
    for (const auto& [name, value] : values) SetValue(entry, name, value);
  });
}

// Chosen in order: KV_REGISTRY, then an absolute XDG_CONFIG_HOME, then the home folder; an empty
// result makes reads return false and writes fail with their own reason.
std::string RegistryPath() {
  const char* explicitPath = std::getenv("KV_REGISTRY");
  if (explicitPath != nullptr && *explicitPath != '\0') return explicitPath;
  // A relative XDG_CONFIG_HOME is to be ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/kvpayment/registry.ini";
  std::string home = HomeFolder();
  if (home.empty()) return {};
  return home + "/.config/kvpayment/registry.ini";
}

// Each call looks up the path anew, so a change in the environment takes effect at the next call.
bool ReadReg(const QLString& key, const QLString& name, QLString& value) {
  return TRegistry(RegistryPath()).Read(key, name, value);
}

bool WriteReg(const QLString& key, const QLString& name, const QLString& value) {
  return TRegistry(RegistryPath()).Write(key, name, value);
}

bool ReadRegKey(const QLString& key, QLProperty& values) {
  return TRegistry(RegistryPath()).ReadKey(key, values);
}

bool WriteRegKey(const QLString& key, const QLProperty& values) {
  return TRegistry(RegistryPath()).WriteKey(key, values);
}
