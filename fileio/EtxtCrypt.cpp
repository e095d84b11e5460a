/*
 * Runs password encryption and decryption through crypto library entries that are looked up by
 * ordinal on each call. Both public functions share Run and differ only in the ordinal.
 */
#include "fileio/EtxtCrypt.h"

#include <array>

#include "contracts/CryptContract.h"
#include "core/TException.h"
#include "platform/Library.h"

namespace {

QLString Run(void* handle, int ordinal, const QLString& password, const QLString& data) {
  auto transform = reinterpret_cast<QLCryptPasswordTransform>(GetProcAddressByOrdinal(handle, ordinal));
  auto freeBlock = reinterpret_cast<QLCryptFreeBlock>(GetProcAddressByOrdinal(handle, kCryptFreeBlock));
  if (transform == nullptr || freeBlock == nullptr) throw TException("BLCPT01");
  // The buffer is zero-filled, so an empty reason can be told apart by its first byte.
  std::array<char, 256> err{};
  char* block = nullptr;
  int length = 0;
  bool ok = transform(password.data(), password.Length(), data.data(), data.Length(), &block, &length, err.data());
  QLString out;
  // The library's block is freed whenever one came back, also on failure and before any throw. A
  // success with length 0 gives the empty text.
  if (block != nullptr) {
    if (ok && length > 0) out.assign(block, static_cast<size_t>(length));
    freeBlock(block);
  }
  if (!ok) throw TException(err[0] != '\0' ? QLString(err.data()) : QLString("crypto library failed"));
  return out;
}

}  // namespace

QLString EncryptWithPassword(void* cryptHandle, const QLString& password, const QLString& plain) {
  return Run(cryptHandle, kCryptEncryptWithPassword, password, plain);
}

QLString DecryptWithPassword(void* cryptHandle, const QLString& password, const QLString& data) {
  return Run(cryptHandle, kCryptDecryptWithPassword, password, data);
}
