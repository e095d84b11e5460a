// The reference system command library: the entries of contracts/SysCmdContract.h
// over one TSysCmdStore. Built as libQLSysCmd.so.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/TException.h"
#include "hostlibs/LibraryBlock.h"
#include "hostlibs/sysc/SysCmdStore.h"
#include "platform/TickCount.h"

namespace {

// One store per loaded library, built on the first call that needs it; the entries below share
// this single instance.
TSysCmdStore& Store() {
  static TSysCmdStore store;
  return store;
}

// A null `err` is allowed and ignored. Longer texts are cut to QL_ERROR_TEXT_SIZE bytes including
// the terminator.
void SetError(char* err, const std::string& text) {
  if (err == nullptr) return;
  std::snprintf(err, QL_ERROR_TEXT_SIZE, "%s", text.c_str());
}

// Null pointers read as empty text; the counted form also treats a zero or negative length as
// empty.
QLString Text(const char* text) { return text != nullptr ? QLString(text) : QLString(); }
QLString Text(const char* text, int length) {
  if (text == nullptr || length <= 0) return {};
  return QLString(text, static_cast<size_t>(length));
}

// Hands `text` out as a block of ours; an empty text gives no block.
bool GiveBlock(const QLString& text, char** block, int* length, char* err) {
  // Both outputs are reset before anything else, so callers never see a stale pointer. An empty
  // text succeeds with a null block and length 0, which TSysCmdClient reads as an empty value.
  if (block == nullptr || length == nullptr) {
    SetError(err, "no place for the answer");
    return false;
  }
  *block = nullptr;
  *length = 0;
  if (text.empty()) return true;
  THandOutResult result = HandOutBlock(text, block, length);
  if (result == THandOutResult::Done) return true;
  SetError(err, HandOutFailure(result));
  return false;
}

// Runs `fn`, turning any exception into a false result with its text.
template <typename Fn>
bool Guard(char* err, Fn fn) {
  // TException is caught first so its Message is reported; other standard exceptions report
  // what(). Either way the entry returns false instead of letting the exception leave the library.
  try {
    return fn();
  } catch (const TException& e) {
    SetError(err, e.Message);
  } catch (const std::exception& e) {
    SetError(err, e.what());
  }
  return false;
}

// Keeps no per-module state; it only requires a non-empty module name.
bool QL_STDCALL Start(const char* module, char* err) {
  if (module == nullptr || *module == '\0') {
    SetError(err, "a module starts with its name");
    return false;
  }
  return true;
}

void QL_STDCALL Stop(const char*) {}

// The store's found flag is ignored. A missing key leaves `value` empty, so the caller gets true
// with no block, the same as for an empty stored value.
bool QL_STDCALL GetValue(const char* key, char** block, int* length, char* err) {
  return Guard(err, [&] {
    QLString value;
    Store().GetValue(Text(key), value);
    return GiveBlock(value, block, length, err);
  });
}

void QL_STDCALL FreeBlock(char* block) { std::free(block); }

bool QL_STDCALL HasValue(const char* key) { return Store().HasValue(Text(key)); }

// A null value or a length of 0 or less stores an empty value; only an empty key fails.
bool QL_STDCALL SetValue(const char* key, const char* value, int length, char* err) {
  return Guard(err, [&] {
    if (Store().SetValue(Text(key), Text(value, length))) return true;
    SetError(err, "a session value needs a key");
    return false;
  });
}

bool QL_STDCALL GetTable(const char* name, char** block, int* length, char* err) {
  return Guard(err, [&] { return GiveBlock(Store().GetTable(Text(name)).ToString(), block, length, err); });
}

// Replaces the whole table with the packet parsed from the text.
bool QL_STDCALL SetTable(const char* name, const char* text, int length, char* err) {
  return Guard(err, [&] {
    if (Text(name).empty()) {
      SetError(err, "a shared table needs a name");
      return false;
    }
    QLIniPlus packet;
    packet.FromString(Text(text, length));
    Store().SetTable(Text(name), packet);
    return true;
  });
}

bool QL_STDCALL GetSection(const char* name, const char* section, char** block, int* length, char* err) {
  return Guard(err, [&] {
    return GiveBlock(Store().GetSection(Text(name), Text(section)).ToString(), block, length, err);
  });
}

// The store creates the table when it is absent, so a section can be set before its table exists.
bool QL_STDCALL SetSection(const char* name, const char* section, const char* text, int length, char* err) {
  return Guard(err, [&] {
    if (Text(name).empty() || Text(section).empty()) {
      SetError(err, "a shared section needs a table name and a section name");
      return false;
    }
    QLPropertyVector records;
    records.FromString(Text(text, length));
    Store().SetSection(Text(name), Text(section), records);
    return true;
  });
}

// Every operation other than QL_SYSCMD_OP_GET_HANDLE gives null.
void* QL_STDCALL Command(int operation, const char* key) {
  if (operation != QL_SYSCMD_OP_GET_HANDLE) return nullptr;
  return Store().GetHandle(Text(key));
}

// No matching record gives true with no block, which looks the same as a match whose result field
// is empty.
bool QL_STDCALL LookupShared(const char* name, const char* section, const char* keyField, const char* keyValue,
                             const char* resultField, char** block, int* length, char* err) {
  return Guard(err, [&] {
    QLString value =
        Store().LookupShared(Text(name), Text(section), Text(keyField), Text(keyValue), Text(resultField));
    return GiveBlock(value, block, length, err);
  });
}

// A null handle unregisters the key; only an empty key fails.
bool QL_STDCALL RegisterHandle(const char* key, void* handle, char* err) {
  if (Store().RegisterHandle(Text(key), handle)) return true;
  SetError(err, "a handle needs a key");
  return false;
}

bool QL_STDCALL LoadInstallConfig(const char* path, char* err) {
  return Guard(err, [&] {
    // A null or empty path falls back to the default location. An empty default means neither the
    // environment nor the password entry gave a home, and is reported as an error.
    std::string file = path != nullptr && *path != '\0' ? std::string(path) : TSysCmdStore::DefaultInstallConfigPath();
    if (file.empty()) {
      SetError(err, "no installation configuration file: set KV_INSTALL_CONFIG or HOME");
      return false;
    }
    std::string error;
    if (Store().LoadInstallConfig(file, error)) return true;
    SetError(err, error);
    return false;
  });
}

bool QL_STDCALL SetServerTime(const char* dateTime, char* err) {
  // The trailing %c turns any character after the seconds into a seventh conversion, so the count
  // is 6 only for text ending right after the seconds. Fewer parsed fields also give less than 6.
  // The stored text is `dateTime` as given, paired with the tick count read at this call.
  int y, mo, d, h, mi, s;
  char tail;
  if (dateTime == nullptr ||
      std::sscanf(dateTime, "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) {
    SetError(err, "a server time is written YYYY-MM-DD HH:MM:SS");
    return false;
  }
  return Store().SetServerTime(Text(dateTime), GetTickCount());
}

bool QL_STDCALL ClearValues(const char* prefix, char* err) {
  // Cannot fail; an empty prefix clears every value.
  Store().ClearValues(Text(prefix));
  return true;
}

bool QL_STDCALL ListValues(const char* prefix, char** block, int* length, char* err) {
  return Guard(err, [&] { return GiveBlock(Store().ListValues(Text(prefix)), block, length, err); });
}

bool QL_STDCALL ListTables(char** block, int* length, char* err) {
  return Guard(err, [&] { return GiveBlock(Store().ListTables(), block, length, err); });
}

// TSysCmdClient's constructor compares this with QL_SYSCMD_CONTRACT_VERSION.
int QL_STDCALL ContractVersion() { return QL_SYSCMD_CONTRACT_VERSION; }

// Returns 0 when no procedure is registered for hwnd.
intptr_t QL_STDCALL SendMessage(void* hwnd, unsigned message, uintptr_t wParam, intptr_t lParam) {
  return Store().SendMessage(hwnd, message, wParam, lParam);
}

// A null proc unregisters the window; only a null hwnd fails.
bool QL_STDCALL RegisterWindowProc(void* hwnd, QLWindowProc proc, void* context, char* err) {
  if (Store().RegisterWindowProc(hwnd, proc, context)) return true;
  SetError(err, "a window procedure needs a window handle");
  return false;
}

bool QL_STDCALL DeleteValue(const char* key, char* err) {
  // Deleting an absent key still succeeds.
  Store().DeleteValue(Text(key));
  return true;
}

}  // namespace

// The only export. The host asks for each entry by ordinal and casts it back to that entry's type.
// An unknown ordinal gives null, which TSysCmdClient's Entry turns into an exception.
extern "C" KV_EXPORT void* QLEntry(int ordinal) {
  switch (ordinal) {
    case kSysCmdStart: return reinterpret_cast<void*>(&Start);
    case kSysCmdStop: return reinterpret_cast<void*>(&Stop);
    case kSysCmdGetValue: return reinterpret_cast<void*>(&GetValue);
    case kSysCmdFreeBlock: return reinterpret_cast<void*>(&FreeBlock);
    case kSysCmdHasValue: return reinterpret_cast<void*>(&HasValue);
    case kSysCmdSetValue: return reinterpret_cast<void*>(&SetValue);
    case kSysCmdGetTable: return reinterpret_cast<void*>(&GetTable);
    case kSysCmdSetTable: return reinterpret_cast<void*>(&SetTable);
    case kSysCmdGetSection: return reinterpret_cast<void*>(&GetSection);
    case kSysCmdSetSection: return reinterpret_cast<void*>(&SetSection);
    case kSysCmdCommand: return reinterpret_cast<void*>(&Command);
    case kSysCmdLookupShared: return reinterpret_cast<void*>(&LookupShared);
    case kSysCmdRegisterHandle: return reinterpret_cast<void*>(&RegisterHandle);
    case kSysCmdLoadInstallConfig: return reinterpret_cast<void*>(&LoadInstallConfig);
    case kSysCmdSetServerTime: return reinterpret_cast<void*>(&SetServerTime);
    case kSysCmdClearValues: return reinterpret_cast<void*>(&ClearValues);
    case kSysCmdListValues: return reinterpret_cast<void*>(&ListValues);
    case kSysCmdListTables: return reinterpret_cast<void*>(&ListTables);
    case kSysCmdContractVersion: return reinterpret_cast<void*>(&ContractVersion);
    case kSysCmdSendMessage: return reinterpret_cast<void*>(&SendMessage);
    case kSysCmdRegisterWindowProc: return reinterpret_cast<void*>(&RegisterWindowProc);
    case kSysCmdDeleteValue: return reinterpret_cast<void*>(&DeleteValue);
    default: return nullptr;
  }
}
