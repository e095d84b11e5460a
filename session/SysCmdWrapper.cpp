/*
 * Binds the host's system command library by ordinal and turns each entry into a method. Inputs go
 * out as C strings or as data with explicit lengths. Results come back as library-allocated
 * blocks, copied into QLString and freed through the library's own free entry, and a false return
 * raises TException. Start records the module name so the destructor can send the matching Stop.
 */
#include "session/SysCmdWrapper.h"

#include <array>

#include "core/TException.h"
#include "platform/Library.h"

namespace {

using ErrorText = std::array<char, QL_ERROR_TEXT_SIZE>;

// Returns null for an absent ordinal without checking; the constructor body checks every ordinal
// afterwards.
template <typename Fn>
Fn Entry(void* handle, int ordinal) {
  return reinterpret_cast<Fn>(GetProcAddressByOrdinal(handle, ordinal));
}

// Example: an empty err with what "SetValue" raises "system command library: SetValue failed".
[[noreturn]] void RaiseLibraryError(const char* err, const char* what) {
  QLString text(err);
  if (text.empty()) text = QLString("system command library: ") + what + " failed";
  throw TException(text);
}

}  // namespace

TSysCmdWrapper::TSysCmdWrapper(void* handle)
    : handle_(handle),
      start_(Entry<QLSysCmdStart>(handle, kSysCmdStart)),
      stop_(Entry<QLSysCmdStop>(handle, kSysCmdStop)),
      getValue_(Entry<QLSysCmdGetValue>(handle, kSysCmdGetValue)),
      freeBlock_(Entry<QLSysCmdFreeBlock>(handle, kSysCmdFreeBlock)),
      hasValue_(Entry<QLSysCmdHasValue>(handle, kSysCmdHasValue)),
      setValue_(Entry<QLSysCmdSetValue>(handle, kSysCmdSetValue)),
      getTable_(Entry<QLSysCmdGetTable>(handle, kSysCmdGetTable)),
      setTable_(Entry<QLSysCmdSetTable>(handle, kSysCmdSetTable)),
      getSection_(Entry<QLSysCmdGetSection>(handle, kSysCmdGetSection)),
      setSection_(Entry<QLSysCmdSetSection>(handle, kSysCmdSetSection)),
      command_(Entry<QLSysCmdCommand>(handle, kSysCmdCommand)),
      lookupShared_(Entry<QLSysCmdLookupShared>(handle, kSysCmdLookupShared)),
      sendMessage_(Entry<QLSysCmdSendMessage>(handle, kSysCmdSendMessage)),
      deleteValue_(Entry<QLSysCmdDeleteValue>(handle, kSysCmdDeleteValue)) {
  // Every ordinal of the contract must be there, also the host-side ones the
  // module does not call: a library missing any of them is not the library
  // the module was built against.
  for (int ordinal = kSysCmdStart; ordinal <= kSysCmdDeleteValue; ++ordinal) {
    // Throwing here ends construction, so the destructor never runs and no Stop is sent.
    if (GetProcAddressByOrdinal(handle, ordinal) == nullptr) throw TException("BLSCM01");
  }
}

// startedAs_ is set only after a successful Start, so a wrapper that was never started, or whose
// Start failed, sends no Stop.
TSysCmdWrapper::~TSysCmdWrapper() {
  if (!startedAs_.empty()) stop_(startedAs_.c_str());
}

void TSysCmdWrapper::Start(const QLString& moduleName) {
  ErrorText err{};
  if (!start_(moduleName.c_str(), err.data())) RaiseLibraryError(err.data(), "Start");
  startedAs_ = moduleName;
}

// The block is freed whether or not the call succeeded, before any raise. Its bytes are copied
// only when ok and length is positive, so a null or empty block gives the empty text.
QLString TSysCmdWrapper::TakeBlock(bool ok, char* block, int length, const char* err) const {
  QLString text;
  if (block != nullptr) {
    if (ok && length > 0) text.assign(block, static_cast<size_t>(length));
    freeBlock_(block);
  }
  if (!ok) RaiseLibraryError(err, "reading");
  return text;
}

QLString TSysCmdWrapper::GetValue(const QLString& key) const {
  ErrorText err{};
  char* block = nullptr;
  int length = 0;
  bool ok = getValue_(key.c_str(), &block, &length, err.data());
  return TakeBlock(ok, block, length, err.data());
}

// Passes no error buffer and never raises here.
bool TSysCmdWrapper::HasValue(const QLString& key) const { return hasValue_(key.c_str()); }

void TSysCmdWrapper::SetValue(const QLString& key, const QLString& value) const {
  ErrorText err{};
  // The value is passed as data plus Length, the same way SetTable and SetSection pass their text.
  if (!setValue_(key.c_str(), value.data(), value.Length(), err.data())) RaiseLibraryError(err.data(), "SetValue");
}

void TSysCmdWrapper::DeleteValue(const QLString& key) const {
  ErrorText err{};
  if (!deleteValue_(key.c_str(), err.data())) RaiseLibraryError(err.data(), "DeleteValue");
}

QLIniPlus TSysCmdWrapper::GetTable(const QLString& name) const {
  ErrorText err{};
  char* block = nullptr;
  int length = 0;
  bool ok = getTable_(name.c_str(), &block, &length, err.data());
  QLIniPlus packet;
  // TakeBlock runs before FromString, so a failed read raises before any parsing, and the block is
  // already freed when the packet is built.
  packet.FromString(TakeBlock(ok, block, length, err.data()));
  return packet;
}

void TSysCmdWrapper::SetTable(const QLString& name, const QLIniPlus& packet) const {
  ErrorText err{};
  QLString text = packet.ToString();
  if (!setTable_(name.c_str(), text.data(), text.Length(), err.data())) RaiseLibraryError(err.data(), "SetTable");
}

QLPropertyVector TSysCmdWrapper::GetSection(const QLString& name, const QLString& section) const {
  ErrorText err{};
  char* block = nullptr;
  int length = 0;
  bool ok = getSection_(name.c_str(), section.c_str(), &block, &length, err.data());
  QLPropertyVector records;
  records.FromString(TakeBlock(ok, block, length, err.data()));
  return records;
}

void TSysCmdWrapper::SetSection(const QLString& name, const QLString& section,
                                const QLPropertyVector& records) const {
  ErrorText err{};
  QLString text = records.ToString();
  if (!setSection_(name.c_str(), section.c_str(), text.data(), text.Length(), err.data()))
    RaiseLibraryError(err.data(), "SetSection");
}

QLString TSysCmdWrapper::LookupShared(const QLString& name, const QLString& section, const QLString& keyField,
                                      const QLString& keyValue, const QLString& resultField) const {
  ErrorText err{};
  char* block = nullptr;
  int length = 0;
  bool ok = lookupShared_(name.c_str(), section.c_str(), keyField.c_str(), keyValue.c_str(), resultField.c_str(),
                          &block, &length, err.data());
  return TakeBlock(ok, block, length, err.data());
}

// One generic command entry with an operation code and no error buffer, so a missing registration
// shows only as a null return.
void* TSysCmdWrapper::GetHandle(const QLString& key) const {
  return command_(QL_SYSCMD_OP_GET_HANDLE, key.c_str());
}

// Forwarded unchanged; the result is whatever the library returns.
intptr_t TSysCmdWrapper::SendMessage(void* hwnd, unsigned message, uintptr_t wParam, intptr_t lParam) const {
  return sendMessage_(hwnd, message, wParam, lParam);
}
