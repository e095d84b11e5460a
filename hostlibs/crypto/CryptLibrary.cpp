// The reference crypto and property library: the entries of
// contracts/CryptContract.h over TPropCrypt. Built as libQLCrypt.so.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "contracts/CryptContract.h"
#include "hostlibs/LibraryBlock.h"
#include "hostlibs/crypto/PropCrypt.h"

namespace {

// Size assumed for every err buffer a host passes; snprintf truncates longer texts to fit it.
constexpr int kErrorSize = 256;

// One TPropCrypt for the whole library, holding the installation password and its cached keys for
// every Data and Property call.
TPropCrypt& Crypt() {
  static TPropCrypt crypt;
  return crypt;
}

void SetError(char* err, const std::string& text) {
  if (err != nullptr) std::snprintf(err, kErrorSize, "%s", text.c_str());
}

// Guards AppName and the loading of the password; whenever both locks are held, this one is taken
// before the TPropCrypt's own, in Init and EnsurePassword alike.
std::mutex& SettingsMutex() {
  static std::mutex mutex;
  return mutex;
}

// The application Init named, whose registry setting applies.
std::string& AppName() {
  static std::string name;
  return name;
}

// The password is read when first needed, so a host that never decrypts
// needs none; without Init the environment settings still apply.
bool EnsurePassword(char* err) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  // While no password is set, each call tries to read it again, so a password configured later is
  // picked up; a failed read leaves the library without one.
  if (Crypt().HasPassword()) return true;
  std::string password, error;
  if (!ReadCryptPassword(AppName(), password, error)) {
    SetError(err, error);
    return false;
  }
  Crypt().SetPassword(std::move(password));
  return true;
}

bool Transform(const char* data, int length, char** block, int* blockLength, char* err, bool encrypt,
               TCryptPurpose purpose) {
  // Null output pointers, negative lengths, or a null data pointer with a positive length are
  // rejected before the outputs are touched; past this point the outputs read null and 0 on any
  // failure.
  if (block == nullptr || blockLength == nullptr || (data == nullptr && length > 0) || length < 0) {
    SetError(err, "bad arguments");
    return false;
  }
  *block = nullptr;
  *blockLength = 0;
  if (!EnsurePassword(err)) return false;
  try {
    // A null data pointer with length 0 is read as empty input, which still encrypts to a header
    // and a tag.
    std::string_view in(data != nullptr ? data : "", static_cast<size_t>(length));
    std::string out = encrypt ? Crypt().Encrypt(in, purpose) : Crypt().Decrypt(in, purpose);
    THandOutResult result = HandOutBlock(out, block, blockLength);
    // A block that could not be handed out becomes an error with HandOutFailure's text, caught
    // below like a crypto error.
    if (result != THandOutResult::Done) throw std::runtime_error(HandOutFailure(result));
    return true;
  } catch (const std::exception& e) {
    SetError(err, e.what());
    return false;
  }
}

// With the operator's password: a key of its own for each call, so the
// installation's password and keys stay untouched.
bool PasswordTransform(const char* password, int passwordLength, const char* data, int length, char** block,
                       int* blockLength, char* err, bool encrypt) {
  if (block == nullptr || blockLength == nullptr || (data == nullptr && length > 0) || length < 0 ||
      (password == nullptr && passwordLength > 0) || passwordLength < 0) {
    SetError(err, "bad arguments");
    return false;
  }
  *block = nullptr;
  *blockLength = 0;
  // An empty password is refused rather than deriving a key from nothing.
  if (passwordLength == 0) {
    SetError(err, "no password");
    return false;
  }
  try {
    // Destroyed on return, when its destructor runs Forget and zeroes whatever password and keys
    // it holds.
    TPropCrypt crypt(std::string(password, static_cast<size_t>(passwordLength)));
    std::string_view in(data != nullptr ? data : "", static_cast<size_t>(length));
    // Always the Data purpose, so a Property block passed here is refused by the purpose check in
    // Decrypt.
    std::string out = encrypt ? crypt.Encrypt(in, TCryptPurpose::Data) : crypt.Decrypt(in, TCryptPurpose::Data);
    THandOutResult result = HandOutBlock(out, block, blockLength);
    if (result != THandOutResult::Done) throw std::runtime_error(HandOutFailure(result));
    return true;
  } catch (const std::exception& e) {
    SetError(err, e.what());
    return false;
  }
}

// Takes the settings of `appName` anew. Succeeds when no password is set
// (decrypting then fails with the reason), but not when a password file is
// set and cannot be read.
bool QL_STDCALL Init(const char* appName, char* err) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  // A null name becomes empty, which FindCryptPassword takes as no registry setting to read.
  AppName() = appName != nullptr ? appName : "";
  std::string password, error;
  switch (FindCryptPassword(AppName(), password, error)) {
    // Found replaces the password and drops keys cached from the old one. NotSet clears it, so a
    // later Transform first tries EnsurePassword again.
    case TPasswordLookup::Found: Crypt().SetPassword(std::move(password)); return true;
    case TPasswordLookup::NotSet: Crypt().ClearPassword(); return true;
    case TPasswordLookup::Unreadable: SetError(err, error); return false;
  }
  // Reached only for a lookup value outside the three cases.
  return false;
}

bool QL_STDCALL Encrypt(const char* data, int length, char** block, int* blockLength, char* err) {
  return Transform(data, length, block, blockLength, err, true, TCryptPurpose::Data);
}
bool QL_STDCALL Decrypt(const char* data, int length, char** block, int* blockLength, char* err) {
  return Transform(data, length, block, blockLength, err, false, TCryptPurpose::Data);
}
// Releases a block handed out by the entries of this library, with std::free.
void QL_STDCALL FreeBlock(char* block) { std::free(block); }
bool QL_STDCALL EncryptWithPassword(const char* password, int passwordLength, const char* data, int length,
                                    char** block, int* blockLength, char* err) {
  return PasswordTransform(password, passwordLength, data, length, block, blockLength, err, true);
}
bool QL_STDCALL DecryptWithPassword(const char* password, int passwordLength, const char* data, int length,
                                    char** block, int* blockLength, char* err) {
  return PasswordTransform(password, passwordLength, data, length, block, blockLength, err, false);
}
// The Property pair shares Transform with Encrypt and Decrypt and differs only in the purpose
// byte, so property blocks and data blocks cannot be read as each other.
bool QL_STDCALL DecryptProp(const char* data, int length, char** block, int* blockLength, char* err) {
  return Transform(data, length, block, blockLength, err, false, TCryptPurpose::Property);
}
bool QL_STDCALL EncryptProp(const char* data, int length, char** block, int* blockLength, char* err) {
  return Transform(data, length, block, blockLength, err, true, TCryptPurpose::Property);
}

}  // namespace

// Hosts find each entry by its ordinal; an ordinal not listed yields null, which lets a host tell
// a missing entry from a present one.
extern "C" KV_EXPORT void* QLEntry(int ordinal) {
  switch (ordinal) {
    case kCryptInit: return reinterpret_cast<void*>(&Init);
    case kCryptEncrypt: return reinterpret_cast<void*>(&Encrypt);
    case kCryptDecrypt: return reinterpret_cast<void*>(&Decrypt);
    case kCryptFreeBlock: return reinterpret_cast<void*>(&FreeBlock);
    case kCryptEncryptWithPassword: return reinterpret_cast<void*>(&EncryptWithPassword);
    case kCryptDecryptWithPassword: return reinterpret_cast<void*>(&DecryptWithPassword);
    case kCryptDecryptProp: return reinterpret_cast<void*>(&DecryptProp);
    case kCryptEncryptProp: return reinterpret_cast<void*>(&EncryptProp);
    default: return nullptr;
  }
}
