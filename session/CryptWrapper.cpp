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

QLString RunCryptEntry(QLCryptTransform entry, QLCryptFreeBlock freeBlock, const QLString& data) {
  std::array<char, 256> err{};
  char* block = nullptr;
  int length = 0;
  bool ok = entry(data.data(), data.Length(), &block, &length, err.data());
  QLString out;
  if (block != nullptr) {
    if (ok && length > 0) out.assign(block, static_cast<size_t>(length));
    freeBlock(block);
  }
  if (!ok) throw TException(err[0] != '\0' ? QLString(err.data()) : QLString("crypto library failed"));
  return out;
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
