#pragma once

#include "contracts/CryptContract.h"
#include "core/QLString.h"

// The module's side of the crypto and property library: entries 1 to 4,
// resolved when the wrapper is built (a missing one raises
// TException("BLCPT01")). Building it readies the library for the
// application. The library handle stays the host's.
class TCryptWrapper {
 public:
  TCryptWrapper(void* handle, const QLString& appName);
  TCryptWrapper(const TCryptWrapper&) = delete;
  TCryptWrapper& operator=(const TCryptWrapper&) = delete;

  void* Handle() const { return handle_; }
  const QLString& AppName() const { return appName_; }

  // A data file of the module, whole. Raise TException with the library's
  // reason when the text cannot be encrypted or decrypted.
  QLString Encrypt(const QLString& plain) const;
  QLString Decrypt(const QLString& data) const;

 private:
  void* handle_;
  QLString appName_;
  QLCryptInit init_;
  QLCryptTransform encrypt_;
  QLCryptTransform decrypt_;
  QLCryptFreeBlock freeBlock_;
};

// Runs one transforming entry of the crypto library and takes its block:
// shared by the wrapper and the property reader.
QLString RunCryptEntry(QLCryptTransform entry, QLCryptFreeBlock freeBlock, const QLString& data);
