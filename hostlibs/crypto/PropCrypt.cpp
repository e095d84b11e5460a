/*
 * Encrypts and decrypts byte strings with XChaCha20-Poly1305 under a key derived from a password
 * by Argon2id, and finds that password for an application. Encrypt writes a header of magic,
 * purpose byte, both cost values, a random salt and a random nonce, and authenticates the whole
 * header with the ciphertext. Decrypt checks that header, rebuilds the key from the recorded salt
 * and costs, and opens the rest. TPropCrypt keeps the password and a cache of derived keys under
 * its mutex, and Forget zeroes both when the password changes or the object dies.
 */
#include "hostlibs/crypto/PropCrypt.h"

#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/Registry.h"

namespace {

// First four bytes of every encrypted block; Decrypt refuses input that does not start with them.
constexpr char kMagic[4] = {'K', 'V', 'E', '1'};
constexpr size_t kSaltSize = crypto_pwhash_SALTBYTES;
constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
// With these sizes the header Encrypt writes is 4 + 1 + 4 + 4 + 16 + 24 = 53 bytes, and the
// offsets 4, 5, 9 and 13 that Decrypt reads follow from that layout.
static_assert(kSaltSize == 16 && kNonceSize == 24, "file form fixes these sizes");

void EnsureSodium() {
  // sodium_init runs once; a negative result is kept, so every later call raises again.
  static const int ready = sodium_init();
  if (ready < 0) throw std::runtime_error("libsodium cannot start");
}

// Little-endian whatever the machine's byte order: 0x01020304 is written as the bytes 04 03 02 01,
// and GetU32 reads them back the same way.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t GetU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

TCryptCost TCryptCost::Default() {
  // The memory limit is kept in KiB and multiplied back by 1024 when a key is derived.
  return {static_cast<uint32_t>(crypto_pwhash_OPSLIMIT_INTERACTIVE),
          static_cast<uint32_t>(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024)};
}

TCryptCost TCryptCost::Minimum() {
  // (MEMLIMIT_MIN + 1023) / 1024 rounds up, so the minimum in KiB never falls below libsodium's
  // minimum in bytes.
  return {static_cast<uint32_t>(crypto_pwhash_OPSLIMIT_MIN),
          static_cast<uint32_t>((crypto_pwhash_MEMLIMIT_MIN + 1023) / 1024)};
}

bool TCryptCost::IsAcceptable() const {
  // Accepts ops from libsodium's minimum up to 10, and memory from its minimum up to 1024 * 1024
  // KiB (1 GiB). The widening to 64 bits keeps MemLimitKiB * 1024 from overflowing for values near
  // 2^32.
  return OpsLimit >= crypto_pwhash_OPSLIMIT_MIN && OpsLimit <= 10 &&
         static_cast<uint64_t>(MemLimitKiB) * 1024 >= crypto_pwhash_MEMLIMIT_MIN && MemLimitKiB <= 1024u * 1024u;
}

TPropCrypt::~TPropCrypt() { Forget(); }

void TPropCrypt::Forget() {
  // Zeroes each cached key and the password before releasing them, so the bytes do not linger in
  // freed memory.
  for (auto& entry : keys_) sodium_memzero(entry.second.data(), entry.second.size());
  keys_.clear();
  if (!password_.empty()) sodium_memzero(password_.data(), password_.size());
  password_.clear();
}

void TPropCrypt::SetPassword(std::string password) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Keys derived from the previous password are dropped, since the cache is keyed by salt and
  // costs alone.
  Forget();
  password_ = std::move(password);
  hasPassword_ = true;
}

void TPropCrypt::ClearPassword() {
  std::lock_guard<std::mutex> lock(mutex_);
  Forget();
  hasPassword_ = false;
}

bool TPropCrypt::HasPassword() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return hasPassword_;
}

std::vector<unsigned char> TPropCrypt::Key(const unsigned char* salt, TCryptCost cost) {
  // Called with mutex_ held.
  if (!hasPassword_) throw std::runtime_error("no password is set for the crypto library");
  // The cache key is the 16-byte salt plus both costs, 24 bytes. Encrypt draws a fresh salt each
  // time, so hits come from reusing a salt, as when a block is decrypted again or right after it
  // was encrypted.
  std::string id(reinterpret_cast<const char*>(salt), kSaltSize);
  PutU32(id, cost.OpsLimit);
  PutU32(id, cost.MemLimitKiB);
  auto it = keys_.find(id);
  // Returns a copy; callers zero their copy after use, while the cached one stays until Forget.
  if (it != keys_.end()) return it->second;
  std::vector<unsigned char> key(kKeySize);
  // The KiB value is widened to size_t before multiplying by 1024.
  if (crypto_pwhash(key.data(), key.size(), password_.data(), password_.size(), salt, cost.OpsLimit,
                    static_cast<size_t>(cost.MemLimitKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("key derivation failed (out of memory)");
  keys_.emplace(id, key);
  return key;
}

std::string TPropCrypt::Encrypt(std::string_view plain, TCryptPurpose purpose, TCryptCost cost) {
  EnsureSodium();
  if (!cost.IsAcceptable()) throw std::runtime_error("key derivation costs out of range");
  // The header is built first so that it can serve as the additional authenticated data below.
  std::string out(kMagic, sizeof kMagic);
  out.push_back(static_cast<char>(purpose));
  PutU32(out, cost.OpsLimit);
  PutU32(out, cost.MemLimitKiB);
  unsigned char salt[kSaltSize];
  unsigned char nonce[kNonceSize];
  randombytes_buf(salt, sizeof salt);
  randombytes_buf(nonce, sizeof nonce);
  out.append(reinterpret_cast<const char*>(salt), sizeof salt);
  out.append(reinterpret_cast<const char*>(nonce), sizeof nonce);

  std::vector<unsigned char> key;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    key = Key(salt, cost);
  }
  size_t headerSize = out.size();
  // Room for the ciphertext, which is as long as the plaintext, plus the tag.
  out.resize(headerSize + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
  unsigned long long cipherLength = 0;
  auto* base = reinterpret_cast<unsigned char*>(out.data());
  // The whole header is authenticated though not encrypted, so altering the purpose, costs, salt
  // or nonce makes decryption fail.
  crypto_aead_xchacha20poly1305_ietf_encrypt(base + headerSize, &cipherLength,
                                             reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                                             base, headerSize, nullptr, nonce, key.data());
  sodium_memzero(key.data(), key.size());
  // Trims the output to the length the cipher reported.
  out.resize(headerSize + cipherLength);
  return out;
}

std::string TPropCrypt::Decrypt(std::string_view data, TCryptPurpose purpose) {
  EnsureSodium();
  // Input shorter than header plus tag, or with the wrong magic, cannot be a block of this form.
  if (data.size() < kCryptHeaderSize + crypto_aead_xchacha20poly1305_ietf_ABYTES ||
      std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
    throw std::runtime_error("not an encrypted file of this installation");
  const auto* base = reinterpret_cast<const unsigned char*>(data.data());
  // The purpose byte keeps a Property block from being opened as Data, and the reverse.
  if (static_cast<char>(base[4]) != static_cast<char>(purpose))
    throw std::runtime_error(purpose == TCryptPurpose::Property ? "not an installation property file"
                                                               : "not a data file of the module");
  TCryptCost cost{GetU32(base + 5), GetU32(base + 9)};
  // The costs come from the input and are bounded before any key is derived, so a block cannot ask
  // for unbounded work or memory.
  if (!cost.IsAcceptable()) throw std::runtime_error("the file asks for key derivation costs out of range");
  const unsigned char* salt = base + 13;
  const unsigned char* nonce = salt + kSaltSize;

  std::vector<unsigned char> key;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    key = Key(salt, cost);
  }
  // The plaintext can be at most the input length less the header and the 16-byte tag.
  std::string plain(data.size() - kCryptHeaderSize - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  unsigned long long plainLength = 0;
  int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
      reinterpret_cast<unsigned char*>(plain.data()), &plainLength, nullptr, base + kCryptHeaderSize,
      data.size() - kCryptHeaderSize, base, kCryptHeaderSize, nonce, key.data());
  sodium_memzero(key.data(), key.size());
  // A wrong password and altered bytes both fail the tag check; the two cannot be told apart.
  if (rc != 0) throw std::runtime_error("the file was changed or was made with another password");
  plain.resize(plainLength);
  return plain;
}

bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the password file " + path;
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only the first line counts: "secret\r\nmore" gives "secret". A file whose first line is empty
  // is an error even if later lines are not.
  size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  if (text.empty()) {
    error = "the password file " + path + " is empty";
    return false;
  }
  password = std::move(text);
  return true;
}

TPasswordLookup FindCryptPassword(const std::string& appName, std::string& password, std::string& error) {
  auto fromFile = [&](const std::string& path) {
    return ReadPasswordFile(path, password, error) ? TPasswordLookup::Found : TPasswordLookup::Unreadable;
  };
  // Tries KV_CRYPT_PASSWORD itself first, then the file named in KV_CRYPT_PASSWORD_FILE, then the
  // application's registry value. A variable set to an empty string counts as unset.
  const char* direct = std::getenv("KV_CRYPT_PASSWORD");
  if (direct != nullptr && *direct != '\0') {
    password = direct;
    return TPasswordLookup::Found;
  }
  const char* file = std::getenv("KV_CRYPT_PASSWORD_FILE");
  // Once a file is named, an unreadable one gives Unreadable and the registry is not tried.
  if (file != nullptr && *file != '\0') return fromFile(file);
  QLString registryFile;
  if (!appName.empty() &&
      ReadReg("HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\" + appName + "\\Application", "CryptPasswordFile", registryFile) &&
      !registryFile.empty())
    return fromFile(registryFile);
  error = "no password is set for the crypto library: set KV_CRYPT_PASSWORD_FILE or the registry value "
          "CryptPasswordFile of the application";
  // NotSet lets Init succeed; the error text is still filled for callers that report it.
  return TPasswordLookup::NotSet;
}
