/*
 * Wraps a library handle and calls its entries, each looked up by ordinal through
 * GetProcAddressByOrdinal on every call with no caching. The constructor rejects a library whose
 * version entry is missing or returns another contract version, so later calls can rely on the
 * layout. Calls that can fail go through Check, which hands the entry an error buffer. GetValue
 * and GetTable also receive a block allocated by the library and return it through the library's
 * FreeBlock after copying.
 */
#pragma once

#include <array>
#include <stdexcept>
#include <string>

#include "contracts/SysCmdContract.h"
#include "core/QLString.h"
#include "platform/Library.h"

// The host's side of a system command library: registering handles and
// window procedures, loading the installation configuration, setting
// session values. For hosts (kvcounter) and tests; the module has its own
// wrapper. Failures throw std::runtime_error with the library's text.
class TSysCmdClient {
 public:
  // `handle` stays owned by the caller.
  explicit TSysCmdClient(void* handle) : handle_(handle) {
    // The version ordinal is probed directly first, so a library without it gets the contract
    // message instead of Entry's missing-ordinal message.
    if (GetProcAddressByOrdinal(handle, kSysCmdContractVersion) == nullptr ||
        Entry<QLSysCmdContractVersionFn>(kSysCmdContractVersion)() != QL_SYSCMD_CONTRACT_VERSION)
      throw std::runtime_error("not a system command library of this contract");
  }

  void* Handle() const { return handle_; }

  void RegisterHandle(const QLString& key, void* handle) const {
    Check([&](char* err) { return Entry<QLSysCmdRegisterHandle>(kSysCmdRegisterHandle)(key.c_str(), handle, err); });
  }
  void* GetHandle(const QLString& key) const {
    // Not wrapped in Check because the command returns only a pointer. An unknown key gives
    // whatever the library returns, which is null in the reference library.
    return Entry<QLSysCmdCommand>(kSysCmdCommand)(QL_SYSCMD_OP_GET_HANDLE, key.c_str());
  }
  void RegisterWindowProc(void* hwnd, QLWindowProc proc, void* context) const {
    Check([&](char* err) {
      return Entry<QLSysCmdRegisterWindowProc>(kSysCmdRegisterWindowProc)(hwnd, proc, context, err);
    });
  }
  // An empty path reads the default location.
  void LoadInstallConfig(const std::string& path) const {
    Check([&](char* err) { return Entry<QLSysCmdLoadInstallConfig>(kSysCmdLoadInstallConfig)(path.c_str(), err); });
  }
  void SetValue(const QLString& key, const QLString& value) const {
    Check([&](char* err) {
      return Entry<QLSysCmdSetValue>(kSysCmdSetValue)(key.c_str(), value.data(), value.Length(), err);
    });
  }
  QLString GetValue(const QLString& key) const {
    char* block = nullptr;
    int length = 0;
    Check([&](char* err) { return Entry<QLSysCmdGetValue>(kSysCmdGetValue)(key.c_str(), &block, &length, err); });
    // A null block stands for an empty value. The text is copied into the QLString before the
    // block goes back to the library.
    QLString value = block != nullptr ? QLString(block, static_cast<size_t>(length)) : QLString();
    Entry<QLSysCmdFreeBlock>(kSysCmdFreeBlock)(block);
    return value;
  }
  void DeleteValue(const QLString& key) const {
    Check([&](char* err) { return Entry<QLSysCmdDeleteValue>(kSysCmdDeleteValue)(key.c_str(), err); });
  }
  void ClearValues(const QLString& prefix) const {
    Check([&](char* err) { return Entry<QLSysCmdClearValues>(kSysCmdClearValues)(prefix.c_str(), err); });
  }
  // "YYYY-MM-DD HH:MM:SS", stored with the current tick count.
  void SetServerTime(const QLString& dateTime) const {
    Check([&](char* err) { return Entry<QLSysCmdSetServerTime>(kSysCmdSetServerTime)(dateTime.c_str(), err); });
  }
  void SetTable(const QLString& name, const QLString& lineForm) const {
    Check([&](char* err) {
      return Entry<QLSysCmdSetTable>(kSysCmdSetTable)(name.c_str(), lineForm.data(), lineForm.Length(), err);
    });
  }
  QLString GetTable(const QLString& name) const {
    char* block = nullptr;
    int length = 0;
    Check([&](char* err) { return Entry<QLSysCmdGetTable>(kSysCmdGetTable)(name.c_str(), &block, &length, err); });
    QLString text = block != nullptr ? QLString(block, static_cast<size_t>(length)) : QLString();
    Entry<QLSysCmdFreeBlock>(kSysCmdFreeBlock)(block);
    return text;
  }

 private:
  template <typename Fn>
  Fn Entry(int ordinal) const {
    // A missing entry throws, naming the ordinal.
    auto entry = reinterpret_cast<Fn>(GetProcAddressByOrdinal(handle_, ordinal));
    if (entry == nullptr) throw std::runtime_error("system command library has no ordinal " + std::to_string(ordinal));
    return entry;
  }
  template <typename Call>
  void Check(Call call) const {
    // The buffer starts zeroed, so a failure that leaves it untouched yields the generic text
    // rather than leftover bytes.
    std::array<char, QL_ERROR_TEXT_SIZE> err{};
    if (!call(err.data())) throw std::runtime_error(err[0] != '\0' ? err.data() : "system command library failed");
  }

  void* handle_;
};
