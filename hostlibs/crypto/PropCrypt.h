#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Encryption of installation files and module data files with a password.
//
// File form (all numbers little-endian):
//   "KVE1"            4 bytes, the form
//   purpose           1 byte: 'P' installation property file, 'D' data file
//   ops limit         4 bytes  } Argon2id cost the key was derived with
//   memory limit KiB  4 bytes  }
//   salt              16 bytes, random per file
//   nonce             24 bytes, random per file
//   ciphertext + tag  XChaCha20-Poly1305 of the text; the 53 header bytes
//                     are its additional data, so none can be changed
// The key is Argon2id(password, salt) with the stored costs.
enum class TCryptPurpose : char { Property = 'P', Data = 'D' };

struct TCryptCost {
  uint32_t OpsLimit = 0;
  uint32_t MemLimitKiB = 0;
  // libsodium's interactive costs (64 MiB); what installers use.
  static TCryptCost Default();
  // The smallest costs libsodium allows; for tests only.
  static TCryptCost Minimum();
  // Costs a file may ask for: at most 10 passes and 1 GiB, so a forged
  // header cannot make the reader spend unbounded time or memory.
  bool IsAcceptable() const;
};

inline constexpr size_t kCryptHeaderSize = 4 + 1 + 4 + 4 + 16 + 24;

// Holds one password and the keys derived from it, so that reading many
// files of one installation derives each key once. Thread-safe.
class TPropCrypt {
 public:
  TPropCrypt() = default;
  explicit TPropCrypt(std::string password) { SetPassword(std::move(password)); }
  ~TPropCrypt();
  TPropCrypt(const TPropCrypt&) = delete;
  TPropCrypt& operator=(const TPropCrypt&) = delete;

  // Replaces the password and forgets every derived key.
  void SetPassword(std::string password);
  void ClearPassword();
  bool HasPassword() const;

  // Throw std::runtime_error with a reason: no password, bad form, wrong
  // purpose, costs out of range, or a file that does not authenticate.
  std::string Encrypt(std::string_view plain, TCryptPurpose purpose, TCryptCost cost = TCryptCost::Default());
  std::string Decrypt(std::string_view data, TCryptPurpose purpose);

 private:
  std::vector<unsigned char> Key(const unsigned char* salt, TCryptCost cost);
  void Forget();

  mutable std::mutex mutex_;
  std::string password_;
  bool hasPassword_ = false;
  std::map<std::string, std::vector<unsigned char>> keys_;
};

// The password setting of an application's installation, first found of:
//   $KV_CRYPT_PASSWORD            the password itself (scripts, tests)
//   $KV_CRYPT_PASSWORD_FILE       a file holding it
//   registry value "CryptPasswordFile" of
//   HKEY_LOCAL_MACHINE\SOFTWARE\QOR\<appName>\Application
// A file holds the password as its first line. Not found and unreadable
// come with the reason in `error`.
enum class TPasswordLookup { Found, NotSet, Unreadable };
TPasswordLookup FindCryptPassword(const std::string& appName, std::string& password, std::string& error);
inline bool ReadCryptPassword(const std::string& appName, std::string& password, std::string& error) {
  return FindCryptPassword(appName, password, error) == TPasswordLookup::Found;
}
// The first line of a password file.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error);
