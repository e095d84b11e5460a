/*
 * Wraps the crypto library's entries, looked up by ordinal in a library handle the host keeps. The
 * constructor resolves four entries and calls the init entry. Encrypt and Decrypt pass the whole
 * text to a transforming entry, while the password variants resolve their entry on every call.
 * Every call ends in TakeCryptBlock, which copies the block the library allocated and hands it
 * back through the library's own free entry.
 */
#include "session/CryptWrapper.h"

#include <array>

#include "core/TException.h"
#include "platform/Library.h"

namespace {

template <typename Fn>
Fn Entry(void* handle, int ordinal) {
  return reinterpret_cast<Fn>(GetProcAddressByOrdinal(handle, ordinal));
}

}  // namespace

QLString TakeCryptBlock(QLCryptFreeBlock freeBlock, const TCryptBlockCall& call) {
  // Zero-filled so that an entry which fails without writing a reason leaves an empty string, and
  // the generic message is used instead.
  std::array<char, 256> err{};
  char* block = nullptr;
  int length = 0;
  bool ok = call(&block, &length, err.data());
  QLString out;
  // The block is freed whenever one was handed out, even when the entry failed, and before any
  // exception is raised, so a failing entry does not leak it. A zero length yields an empty
  // result.
  if (block != nullptr) {
    if (ok && length > 0) out.assign(block, static_cast<size_t>(length));
    freeBlock(block);
  }
  if (!ok) throw TException(err[0] != '\0' ? QLString(err.data()) : QLString("crypto library failed"));
  return out;
}

QLString RunCryptEntry(QLCryptTransform entry, QLCryptFreeBlock freeBlock, const QLString& data) {
  return TakeCryptBlock(freeBlock, [&](char** block, int* length, char* err) {
    return entry(data.data(), data.Length(), block, length, err);
  });
}

TCryptWrapper::TCryptWrapper(void* handle, const QLString& appName)
    : handle_(handle),
      appName_(appName),
      init_(Entry<QLCryptInit>(handle, kCryptInit)),
      encrypt_(Entry<QLCryptTransform>(handle, kCryptEncrypt)),
      decrypt_(Entry<QLCryptTransform>(handle, kCryptDecrypt)),
      freeBlock_(Entry<QLCryptFreeBlock>(handle, kCryptFreeBlock)) {
  if (init_ == nullptr || encrypt_ == nullptr || decrypt_ == nullptr || freeBlock_ == nullptr)
    throw TException("BLCPT01");
  std::array<char, 256> err{};
  if (!init_(appName.c_str(), err.data()))
    throw TException(err[0] != '\0' ? QLString(err.data()) : QLString("crypto library failed"));
}

QLString TCryptWrapper::Encrypt(const QLString& plain) const { return RunCryptEntry(encrypt_, freeBlock_, plain); }
QLString TCryptWrapper::Decrypt(const QLString& data) const { return RunCryptEntry(decrypt_, freeBlock_, data); }

QLString TCryptWrapper::EncryptWithPassword(const QLString& password, const QLString& plain) const {
  return RunPasswordEntry(kCryptEncryptWithPassword, password, plain);
}

QLString TCryptWrapper::DecryptWithPassword(const QLString& password, const QLString& data) const {
  return RunPasswordEntry(kCryptDecryptWithPassword, password, data);
}

QLString TCryptWrapper::RunPasswordEntry(int ordinal, const QLString& password, const QLString& data) const {
  auto transform = Entry<QLCryptPasswordTransform>(handle_, ordinal);
  if (transform == nullptr) throw TException("BLCPT01");
  return TakeCryptBlock(freeBlock_, [&](char** block, int* length, char* err) {
    return transform(password.data(), password.Length(), data.data(), data.Length(), block, length, err);
  });
}
