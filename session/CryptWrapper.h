#pragma once

#include <functional>

#include "contracts/CryptContract.h"
#include "core/QLString.h"

// The module's side of the crypto and property library: entries 1 to 4,
// resolved when the wrapper is built (a missing one raises
// TException("BLCPT01")). Building it readies the library for the
// application. The library handle stays the host's. Every use of the
// library's blocks in the module goes through here.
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

  // A file the operator protects with a password (the ".Etxt" files), with
  // entries 5 and 6. They are looked up when first used, so a library
  // without them fails only then, with TException("BLCPT01"); a wrong
  // password or a damaged file raises TException with the library's reason.
  QLString EncryptWithPassword(const QLString& password, const QLString& plain) const;
  QLString DecryptWithPassword(const QLString& password, const QLString& data) const;

 private:
  QLString RunPasswordEntry(int ordinal, const QLString& password, const QLString& data) const;

  void* handle_;
  QLString appName_;
  QLCryptInit init_;
  QLCryptTransform encrypt_;
  QLCryptTransform decrypt_;
  QLCryptFreeBlock freeBlock_;
};

// Runs an entry of the crypto library that hands out a block (`call` passes
// the block and error pointers on to it), copies the block and gives it
// back with `freeBlock`. Raises TException with the library's reason when
// the entry fails.
using TCryptBlockCall = std::function<bool(char** block, int* blockLength, char* err)>;
QLString TakeCryptBlock(QLCryptFreeBlock freeBlock, const TCryptBlockCall& call);

// One transforming entry (2, 3, 29, 30) on the whole of `data`: shared by
// the wrapper and the property reader.
QLString RunCryptEntry(QLCryptTransform entry, QLCryptFreeBlock freeBlock, const QLString& data);
